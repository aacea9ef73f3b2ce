/*
 * Turns whatever text stands in the box into a number within its range, both when a caller reads
 * the value and when Qt repairs a half-typed text, and leaves the undo and redo keys to the
 * window.
 */
#include "qt/presetedit/number_box.h"

#include "presetedit/preset_params.h"

#include <QKeyEvent>

namespace presetedit {

namespace {

int valueOfText(const QString& text, int minimum, int maximum) {
    return numberTextValue(text.toStdString(), minimum, maximum);
}

} // namespace

NumberBox::NumberBox(QWidget* parent) : QSpinBox(parent) {}

bool NumberBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
        if (key == (Qt::CTRL | Qt::Key_Z) || key == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
            key == (Qt::CTRL | Qt::Key_Y)) {
            // Not taken here: the window's shortcut gets the key.
            return false;
        }
    }
    return QSpinBox::event(event);
}

int NumberBox::Value() {
    const QString shown = cleanText();
    const int value = valueOfText(shown, minimum(), maximum());
    // A text that is not the number's plain form is replaced, so reading the value can itself emit
    // valueChanged.
    if (shown != QString::number(value)) {
        setValue(value);
    }
    return value;
}

void NumberBox::fixup(QString& input) const {
    input = QString::number(valueOfText(input, minimum(), maximum()));
}

} // namespace presetedit
