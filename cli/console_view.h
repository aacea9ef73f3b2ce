#pragma once
// What a loader session shows, on a terminal. What a user would read in the loader's window
// comes out here: the status lines on stdout as they are shown (a download's address at most
// once a second), the board description after each detection, message boxes with their caption
// on stderr, the progress bar as a live line on a terminal's stderr. Questions are asked on a
// terminal, or answered by --yes or the refusing button; Ctrl-C during a transfer is the Escape
// key with the abort confirmed, during the wait for a restarting board it ends that wait, and
// during a detection (once the command catches it there) it stops the detection.

#include "boardload/clock.h"
#include "boardload/loader_view.h"
#include "cli/batch_interrupt.h"
#include "cli/board_lines.h"
#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "cli/status_echo.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tonquill {

struct ConsoleStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::FILE* in = stdin;
    bool inIsTerminal = false;
    bool errIsTerminal = false; // a terminal that draws the live progress line

    // The process's own streams, with their terminal state.
    static ConsoleStreams standard();
};

struct ConsoleOptions {
    // --yes: questions get the go-ahead button without being asked.
    bool goAhead = false;
    // --json: nothing on stdout but the summary the command writes at the end.
    bool quiet = false;
    // One of several boards written at once: its output goes to the lines shared by all, under
    // its number there, and Ctrl-C is the one they share.
    BoardLines* lines = nullptr;
    std::size_t board = 0;
    BatchInterrupt* interrupt = nullptr;
};

class ConsoleView final : public boardload::LoaderView {
public:
    // A message box as it was shown and answered.
    struct Box {
        std::string text;
        std::string caption;
        boardload::MessageButtons buttons;
        boardload::MessageResult answer;
    };
    // The devices listed again and the board detected, keeping the choice where asked to: the
    // command's own, which knows its devices.
    using Relist = std::function<void(bool keepChoice)>;

    ConsoleView(ConsoleStreams streams, ConsoleOptions options, boardload::Clock& clock);
    ~ConsoleView() override;

    void onRelist(Relist relist) { relistDevices = std::move(relist); }

    // From now on status lines and board descriptions are echoed; before, the command is still
    // starting. Prints the current board description, and with currentStatus the status lines
    // shown last.
    void startEcho(bool currentStatus);
    // From now on Ctrl-C is caught outside the update's phases too, as a cancel request on the
    // clock's wakeup: a detection it falls into ends stopped. Caught anew after each update, as
    // each update's phases catch it anew.
    void catchInterrupts();

    // ---- What it showed ----

    const std::vector<Box>& boxes() const { return shownBoxes; }
    // The status lines when the bar went away at the end of the first transfer.
    const std::optional<std::string>& transferResult() const { return resultText; }

    // ---- LoaderView ----

    void showStatus(const std::string& text) override;
    void showBoard(const std::string& description) override;
    void showFileName(const std::string&) override {}
    void showDestination(const std::string&) override {}
    void showMemoryType(std::uint16_t) override {}
    void offerMemoryChoice(bool) override {}
    void showProgress(bool shown) override;
    void setProgressRange(int low, int high) override;
    void setProgressPosition(int position) override;
    void setProgressStep(int step) override { barStep = step; }
    void stepProgress() override;
    // What the bar counts follows the phase; Ctrl-C is caught within a phase.
    void phaseChanged(boardload::UpdatePhase phase) override;
    void transferRunning(bool) override {}
    bool abortRequested() override;
    void relistDevicesAndDetect(bool keepChoice) override;
    boardload::MessageResult ask(const boardload::Question& question) override;
    void showLinkFailure(const std::string& text) override;

private:
    // Ctrl-C caught as the phase has it, by a guard of this view's.
    void guardInterrupts();
    // Writes a line of the output, after the status line held back, keeping the live progress
    // line below it.
    void writeLine(std::FILE* stream, const std::string& text);
    void putLine(std::FILE* stream, const std::string& text);
    void echoBoardDescription(const std::string& text);
    boardload::MessageResult answer(boardload::MessageButtons buttons);
    boardload::MessageResult askOnTerminal(boardload::MessageButtons buttons);

    ConsoleStreams streams;
    ConsoleOptions options;
    boardload::Clock& clock;
    ProgressLine progress;
    StatusEcho statusEcho;
    std::unique_ptr<InterruptAsEscape> interruptGuard;
    bool catchingOutsidePhases = false;
    Relist relistDevices;

    bool echoing = false;
    std::string statusShown;
    std::string boardShown;
    std::string lastDescriptionEchoed;
    int barStep = 1;
    bool sharedInterruptTaken = false;

    std::vector<Box> shownBoxes;
    bool escapeDelivered = false;
    boardload::UpdatePhase phase = boardload::UpdatePhase::None;
    std::optional<std::string> resultText;
};

} // namespace tonquill
