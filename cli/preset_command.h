#pragma once
// `tonquill preset`: the group of the preset file subcommands (show, write).

#include "cli/subcommand.h"

namespace tonquill {

class PresetCommand final : public Subcommand {
public:
    explicit PresetCommand(CLI::App& parent);
    int run() override;

private:
    SubcommandList subcommands;
};

} // namespace tonquill
