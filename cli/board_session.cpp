#include "cli/board_session.h"

#include "boardload/resources.h"
#include "cli/board_exit.h"
#include "cli/interrupt.h"
#include "cli/option_checks.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

namespace tonquill {

void addBoardOptions(CLI::App& command, BoardCommandOptions& options) {
    addLinkOptions(command, options.link);
    command
        .add_option("--wait", options.waitSeconds,
                    "While no board answers, or a device that LINK names is not there, look "
                    "again (the devices listed anew) until one does or SECONDS have passed: for "
                    "a board just plugged in or restarting")
        ->type_name("SECONDS")
        ->check(decimalIn(0, 86400));
    command.add_flag("--json", options.json,
                     "Instead of the status lines, print one JSON object at the end: code, "
                     "device, model, version, description, result, wordsWritten, "
                     "elapsedSeconds, outcome, exitCode");
}

BoardSession::BoardSession(const BoardCommandOptions& options_) : options(options_) {}

BoardSession::~BoardSession() = default;

std::optional<BoardEnd> BoardSession::start() {
    // The window's start again, not its Refresh: a board's devices that appear beside a serial
    // port must win the automatic choice as they would have at the start.
    return start([this] {
        openWindow();
        return detection() == boardload::Outcome::BoardFound;
    });
}

std::optional<BoardEnd> BoardSession::start(const Look& look) {
#ifdef SIGPIPE
    // A reader of stdout that goes away (`| head`) must not end a transfer halfway: writes then
    // fail instead, and the board is left as the window would leave it. (Windows has no such
    // signal: there the writes fail anyway.)
    std::signal(SIGPIPE, SIG_IGN);
#endif
    int code = ExitOk;
    systems = openSystems(code);
    if (systems) {
        lookUntilFound(look);
    }
    if (stopped()) {
        startProblem = StoppedLookingText;
        note(startProblem);
        return boardEnd(boardload::Outcome::Stopped);
    }
    if (!systems) {
        note(startProblem);
        return code == ExitUsage ? UsageEnd : boardEnd(boardload::Outcome::LinkFailed);
    }
    return std::nullopt;
}

std::uint32_t BoardSession::waitMs() const {
    return static_cast<std::uint32_t>(options.waitSeconds * 1000);
}

std::unique_ptr<BoardSystems> BoardSession::openSystems(int& code) {
    // A USB adapter's device appears when it is plugged in, like the board behind it.
    boardload::SteadyClock clock;
    const std::uint32_t since = clock.milliseconds();
    std::optional<InterruptAsEscape> ctrlC;
    for (;;) {
        waitedForDevicesMs = clock.milliseconds() - since;
        if (std::unique_ptr<BoardSystems> opened =
                BoardSystems::open(options.link, startProblem, code)) {
            return opened;
        }
        if (code != ExitLinkFailed || waitedForDevicesMs >= waitMs()) {
            break;
        }
        if (!ctrlC) {
            ctrlC.emplace(clock.wakeup());
        }
        sleepUntilNextLook(clock, waitMs() - waitedForDevicesMs);
        if (stoppedBetweenLooks) {
            break;
        }
    }
    // The summary's time.
    waitedForDevicesMs = clock.milliseconds() - since;
    return nullptr;
}

void BoardSession::lookUntilFound(const Look& look) {
    boardload::Clock& clock = systems->link().clock;
    const std::uint32_t since = clock.milliseconds();
    // What is left of --wait once LINK's devices were there.
    const std::uint32_t left = waitMs() - std::min(waitMs(), waitedForDevicesMs);
    for (std::uint32_t looked = 0; !look() && !stopped() && looked < left;
         looked = clock.milliseconds() - since) {
        sleepUntilNextLook(clock, left - looked);
    }
    startedAt = since - waitedForDevicesMs;
}

void BoardSession::sleepUntilNextLook(boardload::Clock& clock, std::uint32_t timeLeftMs) {
    constexpr std::uint32_t BetweenLooksMs = 500;
    const std::uint32_t until = clock.milliseconds() + std::min(BetweenLooksMs, timeLeftMs);
    while (!boardload::deadlinePassed(clock.milliseconds(), until)) {
        if (clock.wakeup().takeCancel()) {
            stoppedBetweenLooks = true;
            return;
        }
        clock.waitUntil(until, clock.wakeup().generation());
    }
}

void BoardSession::openWindowOnMidiOutput(unsigned output,
                                          std::shared_ptr<boardload::MidiSystem> inputs) {
    // The window goes first: it holds the systems the choice replaces.
    dialog.reset();
    systems->chooseMidiOutput(output, std::move(inputs));
    openWindow();
}

void BoardSession::openWindowOnSerialPort(unsigned portNumber) {
    dialog.reset();
    systems->chooseSerialPort(portNumber);
    openWindow();
}

void BoardSession::openWindow() {
    ConsoleOptions consoleOptions;
    consoleOptions.goAhead = options.yes;
    consoleOptions.quiet = options.json;
    boardload::LinkSystems& link = systems->link();
    dialog.reset();
    consoleHost = std::make_unique<ConsoleHost>(ConsoleStreams::standard(),
                                                std::move(consoleOptions), link.clock);
    link.messages = consoleHost.get();
    dialog = std::make_unique<boardload::LoaderDialog>(link, files);
    startedAt = link.clock.milliseconds();
    consoleHost->catchInterrupts();
    consoleHost->open(*dialog);
}

boardload::Outcome BoardSession::detection() const {
    // Without devices the window composes no selector and detects nothing: there is no link.
    const std::optional<boardload::IdentityResult>& found = dialog->session().detectionResult;
    return found ? found->outcome : boardload::Outcome::LinkFailed;
}

bool BoardSession::stopped() const {
    return stoppedBetweenLooks || (dialog && detection() == boardload::Outcome::Stopped);
}

std::string BoardSession::noDevicesText() const {
    // The window lists a named port only when it opens; a plain file or a port that another
    // link holds does not.
    if (options.link.serial()) {
        // The window's box has told what to do; the summary names the group on its own.
        if (const std::optional<boardload::DeniedDevice> denied =
                systems->link().serial.deniedAccess(1)) {
            return "The serial device " + options.link.serialPath +
                   " cannot be opened: no permission (its group is " + denied->group + ").";
        }
        return "The serial device " + options.link.serialPath +
               " cannot be opened: it is in use, or it is no terminal.";
    }
    return "There is no MIDI device pair or serial port to reach a board through.";
}

void BoardSession::note(const std::string& text) const {
    std::fprintf(stderr, "tonquill: %s\n", text.c_str());
    std::fflush(stderr);
}

int BoardSession::finish(const BoardEnd& end, const std::string& result) {
    if (!options.json) {
        if (systems) {
            if (const std::string report = systems->boardReport(); !report.empty()) {
                note(report);
            }
        }
        return end.exitCode;
    }
    RunSummary summary;
    summary.exitCode = end.exitCode;
    summary.outcome = end.outcome;
    summary.result = result.empty() ? startProblem : result;
    if (dialog) {
        const boardload::LoaderSession& loader = dialog->session();
        if (loader.boardIdentity != boardload::BoardIdentity{}) {
            summary.board = loader.boardIdentity;
        }
        summary.description = loader.boardInfoText;
        if (loader.updateResult) {
            summary.wordsWritten = loader.updateResult->wordsWritten;
        }
        summary.elapsedSeconds = (systems->link().clock.milliseconds() - startedAt) / 1000.0;
    } else {
        summary.elapsedSeconds = waitedForDevicesMs / 1000.0;
    }
    writeJson(stdout, summary);
    return end.exitCode;
}

} // namespace tonquill
