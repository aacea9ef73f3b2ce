#pragma once
// `tonquill reboot [LINK]`: the loader window's start, then its Reboot button: the board's reboot
// request, which no answer follows.

#include "cli/board_session.h"
#include "cli/subcommand.h"

namespace tonquill {

class RebootCommand final : public Subcommand {
public:
    explicit RebootCommand(CLI::App& parent);
    int run() override;

private:
    BoardCommandOptions options;
};

} // namespace tonquill
