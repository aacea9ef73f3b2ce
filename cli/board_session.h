#pragma once
// One run of the loader for a board command: the systems LINK names, a loader session shown on
// the console, its start as the windowed program has it (the device lists and the automatic
// choice, or the device LINK names; the board's detection), and the --json summary at the end.

#include "boardload/disk_files.h"
#include "boardload/loader_session.h"
#include "cli/board_exit.h"
#include "cli/board_systems.h"
#include "cli/console_view.h"
#include "cli/link_choice.h"
#include "cli/merged_inputs.h"
#include "cli/run_summary.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tonquill {

struct BoardCommandOptions {
    LinkChoice link;
    bool json = false;
    bool yes = false;
    // --wait: how long the start looks for a board again while none answers.
    double waitSeconds = 0;
    // One of several boards written at once: the lines they share, its number there, and the
    // Ctrl-C they share (see ConsoleOptions).
    BoardLines* lines = nullptr;
    std::size_t board = 0;
    BatchInterrupt* interrupt = nullptr;
};

// Adds LINK, --wait and --json to a board command; with severalBoards LINK may name several.
void addBoardOptions(CLI::App& command, BoardCommandOptions& options, bool severalBoards = false);

class BoardSession {
public:
    explicit BoardSession(const BoardCommandOptions& options);
    ~BoardSession();

    // Opens the systems and starts the session (the command then starts the echo of what it
    // shows). Nothing, or the end of a command whose LINK cannot be had (the reason has
    // been printed).
    std::optional<BoardEnd> start();

    // A look for boards; true when one answered.
    using Look = std::function<bool()>;
    // As start(), with the command's own look in place of the session's start: run once, and
    // again every half second while it finds no board and --wait's time lasts. Within that time
    // a device that LINK names and that is not there is looked for again first, every half
    // second. Ctrl-C in a look's detection or between looks ends them: the end is then Stopped,
    // its line printed.
    std::optional<BoardEnd> start(const Look& look);

    // A session started anew on this MIDI output of the machine's, hearing the inputs as one, or
    // on this serial port: its detection on that one device.
    void startOnMidiOutput(unsigned output, std::shared_ptr<MergedInputs> inputs);
    void startOnSerialPort(unsigned portNumber);
    BoardSystems& boardSystems() { return *systems; }

    ConsoleView& view() { return *consoleView; }
    // What the command asks of the board.
    boardload::LoaderSession& loader() { return *session; }

    // What the detection at the start found: BoardFound, NoBoard, Stopped, or LinkFailed when
    // the devices could not be opened (or there were none).
    boardload::Outcome detection() const;
    // Whether Ctrl-C stopped the looks.
    bool stopped() const;

    // Why the start found nothing to reach a board through.
    std::string noDevicesText() const;

    // Prints a line of the console's own on stderr.
    void note(const std::string& text) const;

    // What --json writes at the end. An empty result stands for the reason start() gave up.
    RunSummary summary(const BoardEnd& end, const std::string& result) const;
    // With --json, writes the summary; returns the exit code.
    int finish(const BoardEnd& end, const std::string& result);

private:
    // The device a session detects on, listed anew each time (and kept when asked to, where it
    // is still there); none when there is none to reach a board through.
    using DeviceSource = std::function<std::optional<std::uint32_t>(bool keepChoice)>;
    // A session over these systems, started on the device the source gives.
    void startSession(const boardload::LinkSystems& link, DeviceSource source);
    // The source of the start: the device LINK names, else the automatic choice.
    DeviceSource startDevices();
    void detectOn(const DeviceSource& source, bool keepChoice);
    // --wait's time.
    std::uint32_t waitMs() const;
    // The systems LINK names; while a device it names is not there, again until --wait's time is
    // up. Null, with the reason in startProblem, when they cannot be had or Ctrl-C stopped the
    // wait.
    std::unique_ptr<BoardSystems> openSystems(int& code);
    // Until a look finds a board or what is left of --wait's time is up, every half second.
    void lookUntilFound(const Look& look);
    // Half a second, or what is left of --wait's time when that is less, or until Ctrl-C
    // (stoppedBetweenLooks).
    void sleepUntilNextLook(boardload::Clock& clock, std::uint32_t timeLeftMs);

    BoardCommandOptions options;
    std::unique_ptr<BoardSystems> systems;
    // Ctrl-C told to the link's waits, when the boards share it; gone before the systems.
    std::optional<BatchInterrupt::Watch> sharedInterrupt;
    boardload::DiskFileStore files;
    std::unique_ptr<ConsoleView> consoleView;
    std::unique_ptr<boardload::LoaderSession> session;
    // The systems of a scan's session on one MIDI output, the inputs it hears with them.
    std::shared_ptr<MergedInputs> heard;
    std::uint32_t startedAt = 0;
    std::uint32_t waitedForDevicesMs = 0;
    std::string startProblem;
    bool stoppedBetweenLooks = false;
};

} // namespace tonquill
