#pragma once
// `tonquill identify [LINK]`: the loader window's start (device lists, board detection), then the
// board description it shows. With --scan: the identity request on every device of the
// machine, and every board that answered.

#include "cli/board_session.h"
#include "cli/subcommand.h"

namespace tonquill {

class IdentifyCommand final : public Subcommand {
public:
    explicit IdentifyCommand(CLI::App& parent);
    int run() override;

private:
    int runScan();

    BoardCommandOptions options;
    bool scan = false;
};

} // namespace tonquill
