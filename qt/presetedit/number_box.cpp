#include "qt/presetedit/number_box.h"

#include "presetedit/preset_params.h"

namespace presetedit {

namespace {

int valueOfText(const QString& text, int minimum, int maximum) {
    return numberTextValue(text.toStdString(), minimum, maximum);
}

} // namespace

NumberBox::NumberBox(QWidget* parent) : QSpinBox(parent) {}

int NumberBox::Value() {
    const QString shown = cleanText();
    const int value = valueOfText(shown, minimum(), maximum());
    if (shown != QString::number(value)) {
        setValue(value);
    }
    return value;
}

void NumberBox::fixup(QString& input) const {
    input = QString::number(valueOfText(input, minimum(), maximum()));
}

} // namespace presetedit
