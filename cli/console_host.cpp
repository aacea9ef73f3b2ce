/*
 * Turns the calls a dialog makes on its host into terminal output and turns terminal input,
 * options and Ctrl-C back into the answers the dialog expects. Control and progress calls go to
 * the template host first, which keeps their state, and are then mirrored as echoed lines or a
 * live progress line. Output lines pass through putLine, which lifts the progress line out of the
 * way; writeLine also releases held-back status text first, so lines keep their order. An
 * interrupt taken in takeOneMessage sets a flag that the next real question in answer consumes.
 * The update phase decides when Ctrl-C is caught and what the bar counts.
 */
#include "cli/console_host.h"

#include "boardload/message_box_rules.h"
#include "boardload/text_format.h"
#include "cli/terminal.h"

#include <cctype>

namespace tonquill {

using boardload::answerName;
using boardload::goAheadAnswer;
using boardload::MessageButtons;
using boardload::MessageChoice;
using boardload::MessageResult;
using boardload::refusingAnswer;

namespace {

// Controls of the loader's window that the console follows.
constexpr int progressBar = 1009;
constexpr int statusBox = 1021;
constexpr int boardInformation = 1028;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 0x7F.
std::string lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Text of nothing but blanks gives an empty string. Otherwise both ends are cut: "  Yes\n" has its
// first kept character at 2 and its last at 4, so 4 - 2 + 1 = 3 characters remain, "Yes".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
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

// The echo prints through putLine, not writeLine: writeLine flushes the echo, so the echo would
// call back into itself. Without a suitable terminal on stderr the progress line gets a null
// stream.
ConsoleHost::ConsoleHost(ConsoleStreams streams_, ConsoleOptions options_, boardload::Clock& clock_)
    : streams(streams_), options(std::move(options_)), clock(clock_),
      progress(streams.errIsTerminal ? streams.err : nullptr, clock_),
      statusEcho(clock_, [this](const std::string& line) { putLine(streams.out, line); }) {}

// Flushing comes first because held-back text is printed through putLine, which still works on the
// progress line.
ConsoleHost::~ConsoleHost() {
    statusEcho.flush();
    progress.hide();
}

void ConsoleHost::startEcho(bool currentStatus) {
    echoing = true;
    echoBoardDescription(controlText(boardInformation));
    const std::string status = controlText(statusBox);
    if (currentStatus && !options.quiet && !status.empty()) {
        statusEcho.follow(status, phase);
    }
}

// Running the current phase through phaseChanged again puts the guard in place at once, instead of
// at the next change of phase.
void ConsoleHost::catchInterrupts() {
    catchingOutsidePhases = true;
    phaseChanged(phase);
}

// ---- Controls ----

void ConsoleHost::showControl(int id, bool shown) {
    // Read before the base class stores the new state, so that showing a shown bar or hiding a
    // hidden one has no effect here.
    const bool wasShown = isControlShown(id);
    TemplateHost::showControl(id, shown);
    if (id != progressBar || shown == wasShown) {
        return;
    }
    if (shown) {
        progress.show();
    } else {
        statusEcho.flush();
        progress.hide();
        // The first hiding of the bar fixes the result; later status texts and later transfers
        // leave it as it is.
        if (!resultText) {
            resultText = controlText(statusBox);
        }
    }
}

void ConsoleHost::setControlText(int id, const std::string& text) {
    TemplateHost::setControlText(id, text);
    if (id == statusBox) {
        if (echoing && !options.quiet) {
            statusEcho.follow(text, phase);
        }
    } else if (id == boardInformation && echoing) {
        echoBoardDescription(text);
    }
}

// ---- Progress ----

void ConsoleHost::progressSetRange(int id, int low, int high) {
    TemplateHost::progressSetRange(id, low, high);
    if (id == progressBar) {
        progress.setRange(low, high);
    }
}

void ConsoleHost::progressSetPosition(int id, int position) {
    TemplateHost::progressSetPosition(id, position);
    if (id == progressBar) {
        progress.setPosition(position);
    }
}

void ConsoleHost::progressStepIt(int id) {
    TemplateHost::progressStepIt(id);
    if (id == progressBar) {
        // The base class has just advanced the bar, so the new position is read back from its
        // control instead of being worked out a second time.
        progress.setPosition(controls().progressBar(id).position);
    }
}

void ConsoleHost::phaseChanged(boardload::UpdatePhase newPhase) {
    using boardload::UpdatePhase;
    phase = newPhase;
    if (phase == UpdatePhase::None) {
        // The guard goes before another takes the signal over.
        interruptGuard.reset();
        if (catchingOutsidePhases) {
            interruptGuard = std::make_unique<InterruptAsEscape>(clock.wakeup());
        }
        return;
    }
    // A guard already held, from an earlier phase or from catchInterrupts, is kept, so moving
    // between phases leaves no gap in which Ctrl-C is not caught.
    if (!interruptGuard) {
        interruptGuard = std::make_unique<InterruptAsEscape>(clock.wakeup());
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
    // Other phases keep the unit set last.
    default:
        break;
    }
}

// ---- Output ----

void ConsoleHost::writeLine(std::FILE* stream, const std::string& text) {
    statusEcho.flush();
    putLine(stream, text);
}

void ConsoleHost::putLine(std::FILE* stream, const std::string& text) {
    progress.erase();
    std::fputs(text.c_str(), stream);
    // Text that already ends in a newline gets no second one; empty text still prints an empty
    // line.
    if (text.empty() || text.back() != '\n') {
        std::fputc('\n', stream);
    }
    std::fflush(stream);
    progress.redraw();
}

void ConsoleHost::echoBoardDescription(const std::string& text) {
    // A description equal to the last one echoed is dropped, so setting the same text again prints
    // nothing. An empty text does not reset that memory.
    if (options.quiet || text.empty() || text == lastDescriptionEchoed) {
        return;
    }
    lastDescriptionEchoed = text;
    writeLine(streams.out, text);
}

// ---- Message boxes and questions ----

MessageResult ConsoleHost::messageBox(const std::string& text, const std::string& caption,
                                      MessageButtons buttons, boardload::MessageIcon) {
    // Written before the answer is sought, so the user reads the text above the prompt; the box is
    // recorded afterwards, together with its answer.
    writeLine(streams.err, boardload::messageCaption(caption) + ": " + text);
    const MessageResult result = answer(buttons);
    shownBoxes.push_back({text, caption, buttons, result});
    return result;
}

// The order of the checks is the precedence: a single OK button needs no decision, then a
// delivered Ctrl-C, then --yes, then the terminal, and last the refusing button. An OK box returns
// before the Ctrl-C flag is looked at, so the flag stays set for the next real question.
MessageResult ConsoleHost::answer(MessageButtons buttons) {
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

MessageResult ConsoleHost::askOnTerminal(MessageButtons buttons) {
    std::string prompt = "  ";
    for (const MessageChoice& choice : boardload::messageChoices(buttons)) {
        // The size test tells the first choice, when the prompt holds just its two leading spaces,
        // from the later ones. Choices named Yes and No give "  [Y]es / [N]o ? ".
        prompt += boardload::format("%s[%c]%s", prompt.size() > 2 ? " / " : "", choice.name[0],
                                    choice.name + 1);
    }
    prompt += " ? ";
    for (;;) {
        progress.erase();
        std::fputs(prompt.c_str(), streams.err);
        std::fflush(streams.err);
        char line[128];
        // End of input or a read error counts as a refusal; asking again would loop forever on a
        // closed stream.
        if (std::fgets(line, sizeof line, streams.in) == nullptr) {
            const MessageResult result = refusingAnswer(buttons);
            writeLine(streams.err,
                      std::string("\n  -> ") + answerName(buttons, result) + " (no answer)");
            return result;
        }
        const std::string reply = lowered(trimmed(line));
        for (const MessageChoice& choice : boardload::messageChoices(buttons)) {
            const std::string name = lowered(choice.name);
            // A reply fits by full name or first letter in either case, so "Y" and "yes" both
            // choose Yes. Anything else, an empty line included, asks again.
            if (!reply.empty() && (reply == name || reply == name.substr(0, 1))) {
                progress.redraw();
                return choice.result;
            }
        }
    }
}

// ---- Dialog services ----

std::optional<std::string> ConsoleHost::fileDialog(const boardload::FileDialogRequest&) {
    // The commands name their files; nobody browses on a console.
    return std::nullopt;
}

int ConsoleHost::runModal(boardload::Dialog& nestedDialog) {
    // The nested dialog gets a host of its own, so its controls, boxes and flags stay apart from
    // this one's while it writes to the same streams.
    ConsoleHost nested(streams, options, clock);
    nested.open(nestedDialog);
    // Nobody works a nested dialog on a console: it is shown and cancelled.
    return boardload::IdCancel;
}

boardload::PendingMessage ConsoleHost::takeOneMessage() {
    // Without a guard the interrupt state is left untouched. Taking an interrupt sets the flag
    // that lets answer confirm the question following the Escape key without asking.
    if (interruptGuard && InterruptAsEscape::take()) {
        escapeDelivered = true;
        return boardload::PendingMessage::EscapeKey;
    }
    return boardload::PendingMessage::None;
}

} // namespace tonquill
