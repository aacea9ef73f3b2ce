/*
 * Runs the first subcommand in the list that was named on the command line.
 */
#include "cli/subcommand.h"

namespace tonquill {

int runChosen(const SubcommandList& subcommands) {
    for (const auto& subcommand : subcommands) {
        if (subcommand->chosen()) {
            return subcommand->run();
        }
    }
    return ExitUsage;
}

} // namespace tonquill
