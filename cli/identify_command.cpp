/*
 * Finds the board and prints its description, or with --scan tries the devices in turn and lists
 * the boards that answer. Both ways open a BoardSession on the parsed options and call start,
 * whose returned BoardEnd means an early end. The plain way leaves output and exit code to finish,
 * while the scan prints its own list and picks its code itself.
 */
#include "cli/identify_command.h"

#include "cli/board_exit.h"
#include "cli/board_scan.h"

namespace tonquill {

IdentifyCommand::IdentifyCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "identify", "Find the board as the loader window does at its start and print its "
                      "description (name or code, device and model, firmware version)")) {
    // Has to come before the loop below, as get_option throws for an option the command does not
    // have yet.
    addBoardOptions(*command, options);
    CLI::Option* scanFlag = command->add_flag(
        "--scan", scan,
        "Instead of the automatic choice, send the identity request on every MIDI output in "
        "turn, with every MIDI input listening, and on every serial port (through ports left "
        "out), and list each board that answers, in the order tried: a line with its devices "
        "(the output and the input its answer came on, index and name, or COM port and path) "
        "and its description; with --json an object per board, each on a line of its own: "
        "midiOutput and midiInput ({index, name}) or serialPort ({com, path}), code, device, "
        "model, version, description. Outputs whose name pairs with an input's (the same client "
        "or port name) go first. A device that cannot be opened is reported on stderr and "
        "skipped; exit code 0 when a board answered, 3 when none did");
    for (const char* link : {"--midi-out", "--midi-in", "--serial", "--sim"}) {
        scanFlag->excludes(command->get_option(link));
    }
    command->footer(LinkHelp);
}

int IdentifyCommand::run() {
    if (scan) {
        return runScan();
    }
    BoardSession session(options);
    if (const std::optional<BoardEnd> failed = session.start()) {
        return session.finish(*failed, {});
    }
    // The description was stored while start ran without echo; this prints it, and false leaves
    // out the status lines.
    session.view().startEcho(false);
    std::string result = session.loader().boardInfoText;
    if (result.empty()) {
        result = session.noDevicesText();
        session.note(result);
    }
    return session.finish(boardEnd(session.detection()), result);
}

int IdentifyCommand::runScan() {
    BoardSession session(options);
    ScanResult found;
    // The callback fills found by reference, so the boards remain available here even when start
    // reports an end.
    const std::optional<BoardEnd> ended = session.start([&] {
        found = scanOnce(session);
        return !found.boards.empty();
    });
    // A scan stopped by Ctrl-C still tells what it found so far.
    if (ended && !session.stopped()) {
        // An end other than a stop prints no list.
        return ended->exitCode;
    }
    for (const std::string& problem : found.problems) {
        session.note(problem);
    }
    printScan(found, options.json);
    // A stopped scan keeps the exit code of its end, even when boards were found before the stop.
    if (ended) {
        return ended->exitCode;
    }
    if (found.boards.empty()) {
        // With nothing tried the message speaks of missing devices; otherwise it tells how many
        // were tried without an answer.
        session.note(found.tried == 0 ? session.noDevicesText() : noBoardAnsweredText(found.tried));
        return ExitNoBoard;
    }
    return ExitOk;
}

} // namespace tonquill
