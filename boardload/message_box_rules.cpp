#include "boardload/message_box_rules.h"

#include "boardload/resources.h"

#include <array>

namespace boardload {

namespace {

constexpr std::array OkChoices{MessageChoice{MessageResult::Ok, "OK"}};
constexpr std::array OkCancelChoices{MessageChoice{MessageResult::Ok, "OK"},
                                     MessageChoice{MessageResult::Cancel, "Cancel"}};
constexpr std::array YesNoChoices{MessageChoice{MessageResult::Yes, "Yes"},
                                  MessageChoice{MessageResult::No, "No"}};
constexpr std::array AbortRetryIgnoreChoices{MessageChoice{MessageResult::Abort, "Abort"},
                                             MessageChoice{MessageResult::Retry, "Retry"},
                                             MessageChoice{MessageResult::Ignore, "Ignore"}};

} // namespace

std::span<const MessageChoice> messageChoices(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return OkChoices;
    case MessageButtons::OkCancel:
        return OkCancelChoices;
    case MessageButtons::YesNo:
        return YesNoChoices;
    case MessageButtons::AbortRetryIgnore:
        return AbortRetryIgnoreChoices;
    }
    return OkChoices;
}

MessageResult defaultAnswer(MessageButtons buttons) {
    return messageChoices(buttons).front().result;
}

MessageResult refusingAnswer(MessageButtons buttons) {
    // The last button, except that of the three the first stops the action.
    return buttons == MessageButtons::AbortRetryIgnore ? MessageResult::Abort
                                                       : messageChoices(buttons).back().result;
}

MessageResult goAheadAnswer(MessageButtons buttons) {
    return buttons == MessageButtons::AbortRetryIgnore ? MessageResult::Ignore
                                                       : defaultAnswer(buttons);
}

const char* answerName(MessageButtons buttons, MessageResult result) {
    for (const MessageChoice& choice : messageChoices(buttons)) {
        if (choice.result == result) {
            return choice.name;
        }
    }
    return "?";
}

std::string messageCaption(const std::string& caption) {
    return caption.empty() ? ApplicationTitle : caption;
}

} // namespace boardload
