/*
 * Runs a modal Qt box and turns the button pressed back into the loader's own result. One list of
 * pairs drives it: the same pairs add the buttons, pick the default and Escape buttons, and
 * translate the click. Their order therefore carries meaning: the first is the default and, except
 * in the three-button set, the last answers Escape.
 */
#include "boardload/qt/message_box.h"

#include "boardload/resources.h"

#include <QMessageBox>
#include <utility>
#include <vector>

namespace boardload::qt {

namespace {

using Choice = std::pair<QMessageBox::StandardButton, MessageResult>;

std::vector<Choice> choicesOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return {{QMessageBox::Ok, MessageResult::Ok}};
    case MessageButtons::OkCancel:
        return {{QMessageBox::Ok, MessageResult::Ok}, {QMessageBox::Cancel, MessageResult::Cancel}};
    case MessageButtons::YesNo:
        return {{QMessageBox::Yes, MessageResult::Yes}, {QMessageBox::No, MessageResult::No}};
    case MessageButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MessageResult::Abort},
                {QMessageBox::Retry, MessageResult::Retry},
                {QMessageBox::Ignore, MessageResult::Ignore}};
    }
    // Only a value outside the enumeration gets here; OK keeps the list from being empty, which
    // front() and back() below rely on.
    return {{QMessageBox::Ok, MessageResult::Ok}};
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageResult runMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                            MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(owner);
    box.setIcon(qtIcon(icon));
    box.setWindowTitle(QString::fromStdString(caption.empty() ? ApplicationTitle : caption));
    // Paths and board texts are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));

    const std::vector<Choice> choices = choicesOf(buttons);
    // The buttons go in first: Qt takes a default or Escape button only if the box already holds
    // it.
    for (const Choice& choice : choices) {
        box.addButton(choice.first);
    }
    // The first button is the default one. Escape and the close box give Cancel, No or Abort:
    // the answer that does not go ahead (OK alone answers them with OK).
    box.setDefaultButton(choices.front().first);
    // For OkCancel the last pair gives Cancel; for AbortRetryIgnore it would give Ignore, which
    // goes ahead, so Abort is named.
    const MessageResult escapeAnswer =
        buttons == MessageButtons::AbortRetryIgnore ? MessageResult::Abort : choices.back().second;
    for (const Choice& choice : choices) {
        if (choice.second == escapeAnswer) {
            box.setEscapeButton(choice.first);
        }
    }

    box.exec();
    const QAbstractButton* pressed = box.clickedButton();
    for (const Choice& choice : choices) {
        if (pressed != nullptr && pressed == box.button(choice.first)) {
            return choice.second;
        }
    }
    // No button of the list was recorded as clicked, so the closing counts as Escape.
    return escapeAnswer;
}

} // namespace boardload::qt
