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

void addBoardOptions(CLI::App& command, BoardCommandOptions& options, bool severalBoards) {
    addLinkOptions(command, options.link, severalBoards);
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
    // The whole start again, not a Refresh: a board's devices that appear beside a serial port
    // must win the automatic choice as they would have at the start.
    return start([this] {
        startSession(systems->link(), startDevices());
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
        if (options.interrupt != nullptr) {
            sharedInterrupt.emplace(*options.interrupt, systems->link().clock.wakeup());
        }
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
    std::optional<BatchInterrupt::Watch> sharedCtrlC;
    for (;;) {
        waitedForDevicesMs = clock.milliseconds() - since;
        if (std::unique_ptr<BoardSystems> opened =
                BoardSystems::open(options.link, startProblem, code)) {
            return opened;
        }
        if (code != ExitLinkFailed || waitedForDevicesMs >= waitMs()) {
            break;
        }
        if (options.interrupt != nullptr) {
            if (!sharedCtrlC) {
                sharedCtrlC.emplace(*options.interrupt, clock.wakeup());
            }
        } else if (!ctrlC) {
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

void BoardSession::startOnMidiOutput(unsigned output, std::shared_ptr<MergedInputs> inputs) {
    // The session goes first: it holds the inputs it replaces.
    session.reset();
    heard = std::move(inputs);
    const boardload::LinkSystems& link = systems->link();
    const std::uint32_t selector = boardload::midiPairSelector(
        static_cast<int>(output), 0, static_cast<int>(heard->outputCount() + heard->inputCount()));
    startSession({*heard, link.serial, link.clock}, [selector](bool) { return selector; });
}

void BoardSession::startOnSerialPort(unsigned portNumber) {
    startSession(systems->link(),
                 [this, portNumber](bool) { return session->namedSerialPort(portNumber); });
}

BoardSession::DeviceSource BoardSession::startDevices() {
    if (const std::optional<NamedDevice> named = systems->namedDevice()) {
        if (named->serialPort) {
            return
                [this, port = *named->serialPort](bool) { return session->namedSerialPort(port); };
        }
        const std::uint32_t selector = boardload::midiPairSelector(
            static_cast<int>(named->midiOutput), static_cast<int>(named->midiInput), 0);
        return [selector](bool) { return selector; };
    }
    // The automatic choice, on the lists as they are each time; a look again keeps the device
    // it looks on while the lists still have it.
    auto chosen = std::make_shared<std::optional<boardload::DeviceChoice>>();
    return [this, chosen](bool keepChoice) -> std::optional<std::uint32_t> {
        const boardload::DeviceLook look = session->lookForDevices();
        if (keepChoice && *chosen && boardload::offers(look.lists, **chosen)) {
            return boardload::selectorOf(**chosen, look.lists);
        }
        *chosen = look.choice;
        return look.selector;
    };
}

void BoardSession::startSession(const boardload::LinkSystems& link, DeviceSource source) {
    ConsoleOptions consoleOptions;
    consoleOptions.goAhead = options.yes;
    consoleOptions.quiet = options.json;
    consoleOptions.lines = options.lines;
    consoleOptions.board = options.board;
    consoleOptions.interrupt = options.interrupt;
    ConsoleStreams streams = ConsoleStreams::standard();
    // Nobody can answer several boards' questions on one terminal at once.
    streams.inIsTerminal = streams.inIsTerminal && options.lines == nullptr;
    session.reset();
    consoleView = std::make_unique<ConsoleView>(streams, std::move(consoleOptions), link.clock);
    session = std::make_unique<boardload::LoaderSession>(link, files, *consoleView);
    consoleView->onRelist([this, source](bool keepChoice) { detectOn(source, keepChoice); });
    startedAt = link.clock.milliseconds();
    consoleView->catchInterrupts();
    session->start([source] { return source(false); });
}

void BoardSession::detectOn(const DeviceSource& source, bool keepChoice) {
    if (const std::optional<std::uint32_t> selector = source(keepChoice)) {
        session->linkSelector = *selector;
        session->DetectBoard();
    }
}

boardload::Outcome BoardSession::detection() const {
    // Without devices the start detects nothing: there is no link.
    const std::optional<boardload::IdentityResult>& found = session->detectionResult;
    return found ? found->outcome : boardload::Outcome::LinkFailed;
}

bool BoardSession::stopped() const {
    return stoppedBetweenLooks || (session && detection() == boardload::Outcome::Stopped);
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
    if (options.lines != nullptr) {
        options.lines->write(options.board, stderr, "tonquill: " + text);
        return;
    }
    std::fprintf(stderr, "tonquill: %s\n", text.c_str());
    std::fflush(stderr);
}

RunSummary BoardSession::summary(const BoardEnd& end, const std::string& result) const {
    RunSummary summary;
    summary.exitCode = end.exitCode;
    summary.outcome = end.outcome;
    summary.result = result.empty() ? startProblem : result;
    if (session) {
        const boardload::LoaderSession& loader = *session;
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
    return summary;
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
    writeJson(stdout, summary(end, result));
    return end.exitCode;
}

} // namespace tonquill
