#pragma once
// What a message box's buttons mean, whichever face shows the box: the buttons of each set in
// the order they are shown, the one Enter presses, the answer that does not go ahead (Escape,
// the close box, a box nobody can answer) and the one that does, and the caption of a box that
// names none.

#include "boardload/dialog.h"

#include <span>
#include <string>

namespace boardload {

struct MessageChoice {
    MessageResult result;
    const char* name;
};

std::span<const MessageChoice> messageChoices(MessageButtons buttons);
// The first button.
MessageResult defaultAnswer(MessageButtons buttons);
// Cancel, No or Abort; OK alone is its own refusal.
MessageResult refusingAnswer(MessageButtons buttons);
// OK, Yes or Ignore: the action goes on.
MessageResult goAheadAnswer(MessageButtons buttons);
// The button's name in its set; "?" for an answer the set does not have.
const char* answerName(MessageButtons buttons, MessageResult result);
// An empty caption stands for the application's title.
std::string messageCaption(const std::string& caption);

} // namespace boardload
