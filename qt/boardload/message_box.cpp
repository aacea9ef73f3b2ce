/*
 * Builds a Qt message box from the rules for a button set, runs it modally and turns the pressed
 * button back into the loader's result. The same mapping serves both ways: it picks the standard
 * buttons to add, then finds the clicked one among the same choices.
 */
#include "qt/boardload/message_box.h"

#include "boardload/message_box_rules.h"

#include <QMessageBox>

namespace boardload::qt {

namespace {

QMessageBox::StandardButton qtButton(MessageResult result) {
    switch (result) {
    case MessageResult::Ok:
        return QMessageBox::Ok;
    case MessageResult::Cancel:
        return QMessageBox::Cancel;
    case MessageResult::Abort:
        return QMessageBox::Abort;
    case MessageResult::Retry:
        return QMessageBox::Retry;
    case MessageResult::Ignore:
        return QMessageBox::Ignore;
    case MessageResult::Yes:
        return QMessageBox::Yes;
    case MessageResult::No:
        return QMessageBox::No;
    }
    // Reached only by a value that has no case above.
    return QMessageBox::Ok;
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
    box.setWindowTitle(QString::fromStdString(messageCaption(caption)));
    // Paths and board texts are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    for (const MessageChoice& choice : messageChoices(buttons)) {
        box.addButton(qtButton(choice.result));
    }
    // Both calls look the button up among those the box already has, so they must come after the
    // loop that adds them.
    box.setDefaultButton(qtButton(defaultAnswer(buttons)));
    box.setEscapeButton(qtButton(refusingAnswer(buttons)));

    box.exec();
    const QAbstractButton* pressed = box.clickedButton();
    // With no button clicked, pressed is null and matches no choice, so the refusing answer below
    // is returned.
    for (const MessageChoice& choice : messageChoices(buttons)) {
        if (pressed != nullptr && pressed == box.button(qtButton(choice.result))) {
            return choice.result;
        }
    }
    return refusingAnswer(buttons);
}

} // namespace boardload::qt
