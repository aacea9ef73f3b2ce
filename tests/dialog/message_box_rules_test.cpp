// What each set of buttons offers and answers, the same in the window, on the console and in
// the tests.

#include "boardload/message_box_rules.h"
#include "boardload/resources.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boardload {
namespace {

struct ButtonsCase {
    MessageButtons buttons;
    std::vector<std::string> names;
    MessageResult enter;
    MessageResult refusal;
    MessageResult goAhead;
};

TEST(MessageBoxRules, EachSetHasItsButtonsInOrderAndItsAnswers) {
    const ButtonsCase cases[] = {
        {MessageButtons::Ok, {"OK"}, MessageResult::Ok, MessageResult::Ok, MessageResult::Ok},
        {MessageButtons::OkCancel,
         {"OK", "Cancel"},
         MessageResult::Ok,
         MessageResult::Cancel,
         MessageResult::Ok},
        {MessageButtons::YesNo,
         {"Yes", "No"},
         MessageResult::Yes,
         MessageResult::No,
         MessageResult::Yes},
        {MessageButtons::AbortRetryIgnore,
         {"Abort", "Retry", "Ignore"},
         MessageResult::Abort,
         MessageResult::Abort,
         MessageResult::Ignore},
    };
    for (const ButtonsCase& c : cases) {
        SCOPED_TRACE(c.names.front());
        std::vector<std::string> names;
        for (const MessageChoice& choice : messageChoices(c.buttons)) {
            names.emplace_back(choice.name);
            EXPECT_EQ(answerName(c.buttons, choice.result), names.back());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(defaultAnswer(c.buttons), c.enter);
        EXPECT_EQ(refusingAnswer(c.buttons), c.refusal);
        EXPECT_EQ(goAheadAnswer(c.buttons), c.goAhead);
    }
    EXPECT_STREQ(answerName(MessageButtons::YesNo, MessageResult::Ok), "?");
}

TEST(MessageBoxRules, AnEmptyCaptionIsTheApplicationsTitle) {
    EXPECT_EQ(messageCaption(""), ApplicationTitle);
    EXPECT_EQ(messageCaption("Error"), "Error");
}

} // namespace
} // namespace boardload
