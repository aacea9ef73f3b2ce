#pragma once
// The loader's window on a terminal. The console commands run the very same LoaderDialog as the
// windowed program; this host gives it its controls. What a user would read in the window comes
// out here: the status box texts on stdout as they are set (a download's address at most once a
// second), the board description after each detection, message boxes with their caption on stderr,
// the progress bar as a live line on a terminal's stderr. Questions are asked on a terminal, or
// answered by --yes or the refusing button; Ctrl-C during a transfer is the Escape key with the
// abort confirmed, during the wait for a restarting board it ends that wait, and during a
// detection (once the command catches it there) it stops the detection.

#include "boardload/clock.h"
#include "boardload/dialog.h"
#include "boardload/template_host.h"
#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "cli/status_echo.h"

#include <cstdio>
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
};

class ConsoleHost final : public boardload::TemplateHost {
public:
    // A message box as it was shown and answered.
    struct Box {
        std::string text;
        std::string caption;
        boardload::MessageButtons buttons;
        boardload::MessageResult answer;
    };

    ConsoleHost(ConsoleStreams streams, ConsoleOptions options, boardload::Clock& clock);
    ~ConsoleHost() override;

    // ---- What the command does in the window, as a user would ----

    // From now on status texts and board descriptions are echoed; before, the command is still
    // setting the window up as a user would. Prints the current board description, and with
    // currentStatus the text the status box holds now.
    void startEcho(bool currentStatus);
    // From now on Ctrl-C is caught outside the update's phases too, as a cancel request on the
    // clock's wakeup: a detection it falls into ends stopped. Caught anew after each update, as
    // each update's phases catch it anew.
    void catchInterrupts();

    // ---- What it showed ----

    const std::vector<Box>& boxes() const { return shownBoxes; }
    // The status text when the bar went away at the end of the first transfer.
    const std::optional<std::string>& transferResult() const { return resultText; }

    // ---- DialogHost ----

    // The status box, the board description and the progress bar come out as they change.
    void showControl(int id, bool shown) override;
    void setControlText(int id, const std::string& text) override;
    void focusControl(int) override {}
    void focusDialog() override {}

    void progressSetRange(int id, int low, int high) override;
    void progressSetPosition(int id, int position) override;
    void progressStepIt(int id) override;

    boardload::MessageResult messageBox(const std::string& text, const std::string& caption,
                                        boardload::MessageButtons buttons,
                                        boardload::MessageIcon icon) override;
    std::optional<std::string> fileDialog(const boardload::FileDialogRequest& request) override;
    int runModal(boardload::Dialog& dialog) override;
    void endDialog(int result) override { ended = result; }
    boardload::PendingMessage takeOneMessage() override;
    // What the bar counts follows the phase; Ctrl-C is caught within a phase.
    void phaseChanged(boardload::UpdatePhase phase) override;

    std::optional<int> endResult() const { return ended; }

private:
    // Writes a line of the window's output, after the status text held back, keeping the live
    // progress line below it.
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

    bool echoing = false;
    std::string lastDescriptionEchoed;
    std::optional<int> ended;

    std::vector<Box> shownBoxes;
    bool escapeDelivered = false;
    boardload::UpdatePhase phase = boardload::UpdatePhase::None;
    std::optional<std::string> resultText;
};

} // namespace tonquill
