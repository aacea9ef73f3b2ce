#include "reboot_command.h"

#include "board_exit.h"
#include "boardload/resources.h"

#include <cstdio>

namespace tonquill {

RebootCommand::RebootCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "reboot", "Find the board as the loader window does, then send its reboot request "
                    "(the window's Reboot button)")) {
    addBoardOptions(*command, options);
    command->footer(LinkHelp);
}

int RebootCommand::run() {
    BoardSession session(options);
    if (const int code = session.start(); code != ExitOk) {
        return session.finish(code, {});
    }
    session.host().startEcho(false);
    // Without devices the window would "open" a link that reaches nothing and report no failure.
    if (session.detectionResult() == ExitLinkFailed) {
        const std::string why = session.window().boardInfoText.empty()
                                    ? session.noDevicesText()
                                    : session.window().boardInfoText;
        session.note(why);
        return session.finish(ExitLinkFailed, why);
    }
    // A board that does not identify may still hear the request, but a script must be able to
    // tell such a request from one that reached a board.
    const bool noBoard = session.detectionResult() == ExitNoBoard;
    if (noBoard) {
        session.note("No board answered; the reboot request is sent all the same.");
    }
    const std::size_t boxesBefore = session.host().boxes().size();
    session.host().click(boardload::IdRebootButton);
    const auto& boxes = session.host().boxes();
    if (boxes.size() > boxesBefore) {
        // The window refused: the link could not be opened or had no buffer.
        const std::string& text = boxes.back().text;
        return session.finish(
            text == boardload::LoadString(114) ? ExitLinkFailed : ExitTransferFailed, text);
    }
    const std::string done = "Reboot request sent.";
    if (!options.json) {
        std::printf("%s\n", done.c_str());
    }
    if (noBoard) {
        return session.finish(ExitNoBoard,
                              "No board answered; the reboot request was sent all the same.");
    }
    return session.finish(ExitOk, done);
}

} // namespace tonquill
