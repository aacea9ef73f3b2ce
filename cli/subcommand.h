#pragma once
// What every `tonquill` subcommand is: a class that adds its CLI11 subcommand, options and help
// text in its constructor and does its work in run() once the command line has been parsed.

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

namespace tonquill {

// Exit codes shared by every subcommand.
constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;     // a bad command line: unknown name, value out of range
constexpr int ExitFileError = 2; // a file that cannot be opened, read or written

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
