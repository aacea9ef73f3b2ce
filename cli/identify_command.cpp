#include "identify_command.h"

#include "board_exit.h"

namespace tonquill {

IdentifyCommand::IdentifyCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "identify", "Find the board as the loader window does at its start and print its "
                      "description (name or code, device and model, firmware version)")) {
    addBoardOptions(*command, options);
    command->footer(LinkHelp);
}

int IdentifyCommand::run() {
    BoardSession session(options);
    if (const int code = session.start(); code != ExitOk) {
        return session.finish(code, {});
    }
    session.host().startEcho(false);
    const int code = session.detectionResult();
    std::string result = session.window().boardInfoText;
    if (result.empty()) {
        result = "There is no MIDI device pair or serial port to look for a board on.";
        session.note(result);
    }
    return session.finish(code, result);
}

} // namespace tonquill
