#pragma once
// `tonquill upload FILE [--address HEX] [--memory flash|ram] [--packet-size N] [--yes] [LINK]`:
// the loader window's start, FILE chosen as if browsed to, the destination and memory type set as
// a user would set them, then its Update button.

#include "cli/board_session.h"
#include "cli/subcommand.h"

#include <optional>
#include <string>

namespace tonquill {

class UploadCommand final : public Subcommand {
public:
    explicit UploadCommand(CLI::App& parent);
    int run() override;

private:
    // How the Update that just ran ended, and the text that says why.
    std::pair<boardload::Outcome, std::string> outcome(BoardSession& session) const;

    BoardCommandOptions options;
    std::string path;
    std::optional<std::string> address;
    std::optional<std::string> memory;
    std::optional<std::string> packetSize;
};

} // namespace tonquill
