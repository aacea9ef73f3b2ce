#include "presetedit/qt/number_box.h"

namespace presetedit {

NumberBox::NumberBox(QWidget* parent) : QSpinBox(parent) {}

int NumberBox::Value() {
    bool isNumber = false;
    const int shown = cleanText().toInt(&isNumber);
    if (!isNumber) {
        setValue(minimum());
        return minimum();
    }
    // The validator lets no number outside the range be typed.
    return shown;
}

void NumberBox::fixup(QString& input) const {
    bool isNumber = false;
    input.toInt(&isNumber);
    if (!isNumber) {
        input = QString::number(minimum());
    }
}

} // namespace presetedit
