/*
 * Writes a loader session's output to the console and answers its questions. Status lines, board
 * descriptions and message boxes end in putLine, which takes the progress line away, writes and
 * draws it again, or hands the text to options.lines where several boards share the output.
 * writeLine first flushes the status line that statusEcho holds back, which keeps the output in
 * order. The phase given to phaseChanged sets the progress unit and when Ctrl-C is caught;
 * abortRequested reports a Ctrl-C and sets escapeDelivered, which answer uses up at the next
 * question that offers a choice.
 */
#include "cli/console_view.h"

#include "boardload/message_box_rules.h"
#include "boardload/text_format.h"
#include "cli/terminal.h"

#include <algorithm>
#include <cctype>

namespace tonquill {

using boardload::answerName;
using boardload::goAheadAnswer;
using boardload::MessageButtons;
using boardload::MessageChoice;
using boardload::MessageResult;
using boardload::refusingAnswer;

namespace {

std::string lowered(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values, which a plain char may hold for bytes above
        // 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is blank throughout comes back empty, which askOnTerminal takes as no reply.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

ConsoleStreams ConsoleStreams::standard() {
    ConsoleStreams streams;
    streams.inIsTerminal = isTerminal(stdin);
    streams.errIsTerminal = takesControlSequences(stderr);
    return streams;
}

namespace {

ProgressLine progressLineOf(const ConsoleStreams& streams, const ConsoleOptions& options,
                            boardload::Clock& clock) {
    if (options.lines != nullptr) {
        return ProgressLine([lines = options.lines, board = options.board](
                                const std::string& line) { lines->show(board, line); },
                            clock);
    }
    return ProgressLine(streams.errIsTerminal ? streams.err : nullptr, clock);
}

} // namespace

// Members are built in the order of their declaration: progress reads streams and options, and the
// echo's callback uses all three, so statusEcho must stay declared after them. The callback is
// putLine because writeLine would flush statusEcho from within its own output.
ConsoleView::ConsoleView(ConsoleStreams streams_, ConsoleOptions options_, boardload::Clock& clock_)
    : streams(streams_), options(std::move(options_)), clock(clock_),
      progress(progressLineOf(streams, options, clock_)),
      statusEcho(clock_, [this](const std::string& line) { putLine(streams.out, line); }) {}

ConsoleView::~ConsoleView() {
    // Flushing may draw the bar again through putLine, so hiding it has to come last.
    statusEcho.flush();
    progress.hide();
}

void ConsoleView::startEcho(bool currentStatus) {
    echoing = true;
    echoBoardDescription(boardShown);
    if (currentStatus && !options.quiet && !statusShown.empty()) {
        statusEcho.follow(statusShown, phase);
    }
}

void ConsoleView::catchInterrupts() {
    // The one Ctrl-C all boards share is caught throughout.
    if (options.interrupt == nullptr) {
        catchingOutsidePhases = true;
        guardInterrupts();
    }
}

// ---- What the session shows ----

void ConsoleView::showStatus(const std::string& text) {
    statusShown = text;
    if (echoing && !options.quiet) {
        statusEcho.follow(text, phase);
    }
}

void ConsoleView::showBoard(const std::string& description) {
    boardShown = description;
    if (echoing) {
        echoBoardDescription(description);
    }
}

void ConsoleView::showProgress(bool shown) {
    // A repeated call changes nothing, so hiding a bar that is not shown records no result.
    if (shown == progress.shown()) {
        return;
    }
    if (shown) {
        progress.show();
    } else {
        statusEcho.flush();
        progress.hide();
        // Only the first hide sets the result; the status of a later transfer does not replace it.
        if (!resultText) {
            resultText = statusShown;
        }
    }
}

void ConsoleView::setProgressRange(int low, int high) {
    progress.setRange(low, high);
}

void ConsoleView::setProgressPosition(int position) {
    progress.setPosition(position);
}

void ConsoleView::stepProgress() {
    // Cut at the top of the range: at position 95 with a step of 10 and a high of 100, the bar
    // goes to 100.
    progress.setPosition(std::min(progress.position() + barStep, progress.high()));
}

void ConsoleView::relistDevicesAndDetect(bool keepChoice) {
    if (relistDevices) {
        relistDevices(keepChoice);
    }
}

void ConsoleView::phaseChanged(boardload::UpdatePhase newPhase) {
    using boardload::UpdatePhase;
    phase = newPhase;
    // The one Ctrl-C all boards share is caught throughout.
    if (options.interrupt == nullptr) {
        guardInterrupts();
    }
    switch (phase) {
    case UpdatePhase::Erasure:
        progress.setUnit(ProgressUnit::Sectors);
        break;
    case UpdatePhase::Download:
        progress.setUnit(ProgressUnit::Words);
        break;
    case UpdatePhase::RestartWait:
        progress.setUnit(ProgressUnit::Seconds);
        break;
    default:
        break;
    }
}

// One guard lasts from the first phase until the return to None. Making a new one between Erasure
// and Download would clear a Ctrl-C already noted, since the guard's constructor resets the note.
void ConsoleView::guardInterrupts() {
    if (phase == boardload::UpdatePhase::None) {
        // The guard goes before another takes the signal over.
        interruptGuard.reset();
        // A new guard arms the handler again, which a Ctrl-C during the update may have used up.
        if (catchingOutsidePhases) {
            interruptGuard = std::make_unique<InterruptAsEscape>(clock.wakeup());
        }
    } else if (!interruptGuard) {
        interruptGuard = std::make_unique<InterruptAsEscape>(clock.wakeup());
    }
}

// ---- Output ----

void ConsoleView::writeLine(std::FILE* stream, const std::string& text) {
    statusEcho.flush();
    putLine(stream, text);
}

void ConsoleView::putLine(std::FILE* stream, const std::string& text) {
    if (options.lines != nullptr) {
        options.lines->write(options.board, stream, text);
        return;
    }
    // Output and bar may be separate streams on one terminal: the text is flushed before the
    // redraw, or it could land behind the bar.
    progress.erase();
    std::fputs(text.c_str(), stream);
    // Empty text is tested first, since back() needs a character; it prints a blank line.
    if (text.empty() || text.back() != '\n') {
        std::fputc('\n', stream);
    }
    std::fflush(stream);
    progress.redraw();
}

void ConsoleView::echoBoardDescription(const std::string& text) {
    // Compared with the last description printed only: A, A, B, A prints A, B, A.
    if (options.quiet || text.empty() || text == lastDescriptionEchoed) {
        return;
    }
    lastDescriptionEchoed = text;
    writeLine(streams.out, text);
}

// ---- Message boxes and questions ----

MessageResult ConsoleView::ask(const boardload::Question& question) {
    writeLine(streams.err, boardload::messageCaption(question.caption) + ": " + question.text);
    const MessageResult result = answer(question.buttons);
    shownBoxes.push_back({question.text, question.caption, question.buttons, result});
    return result;
}

void ConsoleView::showLinkFailure(const std::string& text) {
    ask({text, "", MessageButtons::Ok, boardload::MessageIcon::Error});
}

MessageResult ConsoleView::answer(MessageButtons buttons) {
    // Returns before escapeDelivered is looked at, so a plain notice leaves the Ctrl-C
    // confirmation for the question after it.
    if (buttons == MessageButtons::Ok) {
        return MessageResult::Ok;
    }
    if (escapeDelivered) {
        // The question that follows the Escape key: Ctrl-C has already confirmed it.
        escapeDelivered = false;
        const MessageResult result = goAheadAnswer(buttons);
        writeLine(streams.err, std::string("  -> ") + answerName(buttons, result) + " (Ctrl-C)");
        return result;
    }
    if (options.goAhead) {
        const MessageResult result = goAheadAnswer(buttons);
        writeLine(streams.err, std::string("  -> ") + answerName(buttons, result) + " (--yes)");
        return result;
    }
    if (streams.inIsTerminal) {
        return askOnTerminal(buttons);
    }
    const MessageResult result = refusingAnswer(buttons);
    writeLine(streams.err, boardload::format("  -> %s (no terminal to ask on; --yes answers %s)",
                                             answerName(buttons, result),
                                             answerName(buttons, goAheadAnswer(buttons))));
    return result;
}

MessageResult ConsoleView::askOnTerminal(MessageButtons buttons) {
    std::string prompt = "  ";
    for (const MessageChoice& choice : boardload::messageChoices(buttons)) {
        // A prompt longer than its two-space indent already holds a choice and needs the
        // separator; a choice named Yes would appear as [Y]es.
        prompt += boardload::format("%s[%c]%s", prompt.size() > 2 ? " / " : "", choice.name[0],
                                    choice.name + 1);
    }
    prompt += " ? ";
    for (;;) {
        progress.erase();
        std::fputs(prompt.c_str(), streams.err);
        std::fflush(streams.err);
        char line[128];
        // End of input or a read error refuses instead of asking forever; the newline in the
        // message ends the prompt's line.
        if (std::fgets(line, sizeof line, streams.in) == nullptr) {
            const MessageResult result = refusingAnswer(buttons);
            writeLine(streams.err,
                      std::string("\n  -> ") + answerName(buttons, result) + " (no answer)");
            return result;
        }
        const std::string reply = lowered(trimmed(line));
        for (const MessageChoice& choice : boardload::messageChoices(buttons)) {
            const std::string name = lowered(choice.name);
            // The full name or its first letter counts, in either case; with a shared first letter
            // the earlier choice wins. Anything else asks again.
            if (!reply.empty() && (reply == name || reply == name.substr(0, 1))) {
                progress.redraw();
                return choice.result;
            }
        }
    }
}

bool ConsoleView::abortRequested() {
    if (options.interrupt != nullptr) {
        // The shared Ctrl-C belongs to the other boards too, so this view remembers in its own
        // flag that it has reported it once.
        if (sharedInterruptTaken || !options.interrupt->interrupted()) {
            return false;
        }
        sharedInterruptTaken = escapeDelivered = true;
        return true;
    }
    if (interruptGuard && InterruptAsEscape::take()) {
        escapeDelivered = true;
        return true;
    }
    return false;
}

} // namespace tonquill
