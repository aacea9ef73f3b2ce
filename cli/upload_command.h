#pragma once
// `tonquill upload FILE [--address HEX] [--memory flash|ram] [--packet-size N] [--yes] [LINK]`:
// the loader's start, FILE chosen, the destination and memory type set, then its Update; with
// --all (or several boards in LINK) the same on every board at once.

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
    // Several boards at once: --all, or several named by hand.
    int runOnEach();
    // The upload on the session's board, from its start: how it ended and the text that says why.
    std::pair<BoardEnd, std::string> uploadWith(BoardSession& session) const;
    // How the Update that just ran ended, and the text that says why.
    std::pair<boardload::Outcome, std::string> outcome(BoardSession& session) const;

    BoardCommandOptions options;
    std::string path;
    std::optional<std::string> address;
    std::optional<std::string> memory;
    std::optional<std::string> packetSize;
    std::optional<std::uint32_t> words; // the packet size read
    bool all = false;
    std::optional<std::size_t> expect;
};

} // namespace tonquill
