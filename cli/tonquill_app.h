#pragma once
// The `tonquill` command line: parses, dispatches to the chosen subcommand, returns the exit code.

namespace tonquill {

int runTonquill(int argc, const char* const* argv);

} // namespace tonquill
