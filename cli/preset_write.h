#pragma once
// `tonquill preset write OUT [NAME=VALUE ...] [--from FILE] [--include ...] [--exclude ...]`:
// builds a preset from the defaults (or a file), the given values and include flags, and saves it
// as the preset editor's Save does.

#include "cli/subcommand.h"

#include <string>
#include <vector>

namespace tonquill {

class PresetWriteCommand final : public Subcommand {
public:
    explicit PresetWriteCommand(CLI::App& parent);
    int run() override;

private:
    std::string outPath;
    std::vector<std::string> settings;
    std::string fromPath;
    std::vector<std::string> includeNames;
    std::vector<std::string> excludeNames;
};

} // namespace tonquill
