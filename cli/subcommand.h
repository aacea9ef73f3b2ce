#pragma once
// What every `tonquill` subcommand is: a class that adds its CLI11 subcommand, options and help
// text in its constructor and does its work in run() once the command line has been parsed.

#include "cli/exit_codes.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

namespace tonquill {

class Subcommand {
public:
    virtual ~Subcommand() = default;
    Subcommand(const Subcommand&) = delete;
    Subcommand& operator=(const Subcommand&) = delete;

    // True when the parsed command line names this subcommand.
    bool chosen() const { return command->parsed(); }
    // Returns the exit code.
    virtual int run() = 0;

protected:
    explicit Subcommand(CLI::App* app) : command(app) {}

    CLI::App* command;
};

using SubcommandList = std::vector<std::unique_ptr<Subcommand>>;

// Runs the subcommand that the command line chose among these; ExitUsage when it chose none.
int runChosen(const SubcommandList& subcommands);

} // namespace tonquill
