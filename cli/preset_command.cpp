#include "cli/preset_command.h"

#include "cli/preset_show.h"
#include "cli/preset_write.h"

namespace tonquill {

PresetCommand::PresetCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand("preset", "Show and write preset files (*.TQP)")) {
    command->require_subcommand(1);
    command->footer("Exit codes: 0 success; 1 usage error (an unknown name, a value out of "
                    "range); 2 a file that cannot be opened, read or written; 4 a file that is "
                    "not a preset file. Nothing is written when the code is not 0.");
    subcommands.push_back(std::make_unique<PresetShowCommand>(*command));
    subcommands.push_back(std::make_unique<PresetWriteCommand>(*command));
}

int PresetCommand::run() {
    return runChosen(subcommands);
}

} // namespace tonquill
