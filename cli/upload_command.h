#pragma once
// `tonquill upload FILE [--address HEX] [--memory flash|ram] [--packet-size N] [--yes] [LINK]`:
// the loader's start, FILE chosen, the destination and memory type set, then its Update; with
// --all (or several boards in LINK) the same on every board at once.

#include "cli/board_session.h"
#include "cli/board_upload.h"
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
    // What the options ask of each board.
    UploadRequest request() const;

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
