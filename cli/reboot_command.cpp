#include "cli/reboot_command.h"

#include "cli/board_exit.h"

#include <cstdio>

namespace tonquill {

using boardload::Outcome;

RebootCommand::RebootCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "reboot", "Find the board as the loader window does, then send its reboot request "
                    "(the window's Reboot button)")) {
    addBoardOptions(*command, options);
    command->footer(LinkHelp);
}

int RebootCommand::run() {
    BoardSession session(options);
    if (const std::optional<BoardEnd> failed = session.start()) {
        return session.finish(*failed, {});
    }
    session.view().startEcho(false);
    const Outcome detected = session.detection();
    // Without devices the session would "open" a link that reaches nothing and report no failure.
    if (detected == Outcome::LinkFailed) {
        const std::string& shown = session.loader().boardInfoText;
        const std::string why = shown.empty() ? session.noDevicesText() : shown;
        session.note(why);
        return session.finish(boardEnd(detected), why);
    }
    // A board that does not identify may still hear the request, but a script must be able to
    // tell such a request from one that reached a board.
    const bool noBoard = detected == Outcome::NoBoard;
    if (noBoard) {
        session.note("No board answered; the reboot request is sent all the same.");
    }
    session.loader().reboot();
    const Outcome sent = *session.loader().rebootResult;
    if (sent != Outcome::RebootSent) {
        // The session said why in its box: the link could not be opened or had no buffer.
        return session.finish(boardEnd(sent), session.view().boxes().back().text);
    }
    const std::string done = "Reboot request sent.";
    if (!options.json) {
        std::printf("%s\n", done.c_str());
    }
    if (noBoard) {
        return session.finish(boardEnd(detected),
                              "No board answered; the reboot request was sent all the same.");
    }
    return session.finish(boardEnd(sent), done);
}

} // namespace tonquill
