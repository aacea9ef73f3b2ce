#include "win32/boardload/message_box.h"

#include "boardload/message_box_rules.h"
#include "win32/common/utf16.h"

namespace boardload::win32 {

namespace {

UINT buttonFlags(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return MB_OK;
    case MessageButtons::OkCancel:
        return MB_OKCANCEL;
    case MessageButtons::YesNo:
        return MB_YESNO;
    case MessageButtons::AbortRetryIgnore:
        return MB_ABORTRETRYIGNORE;
    }
    return MB_OK;
}

UINT iconFlags(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Warning:
        return MB_ICONWARNING;
    case MessageIcon::Error:
        return MB_ICONERROR;
    case MessageIcon::None:
        break;
    }
    return 0;
}

// Enter presses the set's default answer, which is its first button.
UINT defaultButtonFlag(MessageButtons buttons) {
    const auto choices = messageChoices(buttons);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].result == defaultAnswer(buttons)) {
            return static_cast<UINT>(i) * MB_DEFBUTTON2;
        }
    }
    return MB_DEFBUTTON1;
}

} // namespace

MessageResult runMessageBox(HWND owner, const std::string& text, const std::string& caption,
                            MessageButtons buttons, MessageIcon icon) {
    using tonquill::win32::toUtf16;
    const int pressed = MessageBoxW(
        owner, toUtf16(text).c_str(), toUtf16(messageCaption(caption)).c_str(),
        buttonFlags(buttons) | iconFlags(icon) | defaultButtonFlag(buttons) | MB_SETFOREGROUND);
    // The system's answers are the results' numbers; only those of the set count.
    for (const MessageChoice& choice : messageChoices(buttons)) {
        if (pressed == static_cast<int>(choice.result)) {
            return choice.result;
        }
    }
    return refusingAnswer(buttons);
}

} // namespace boardload::win32
