#pragma once
// `tonquill preset show FILE [--json]`: what the editor would show after loading FILE.

#include "cli/subcommand.h"

#include <string>

namespace tonquill {

class PresetShowCommand final : public Subcommand {
public:
    explicit PresetShowCommand(CLI::App& parent);
    int run() override;

private:
    std::string path;
    bool json = false;
};

} // namespace tonquill
