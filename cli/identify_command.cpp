#include "cli/identify_command.h"

#include "cli/board_exit.h"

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
    if (const std::optional<BoardEnd> failed = session.start()) {
        return session.finish(*failed, {});
    }
    session.host().startEcho(false);
    std::string result = session.window().boardInfoText;
    if (result.empty()) {
        result = session.noDevicesText();
        session.note(result);
    }
    return session.finish(boardEnd(session.detection()), result);
}

} // namespace tonquill
