#include "qt/boardload/eliding_combo_box.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace boardload::qt {

namespace {

QString elided(const QString& entry, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(entry) <= width) {
        return entry;
    }
    // A device goes by its own name ("ttyUSB0"); the folders of its path are the same for all.
    QString shorter = entry;
    const auto firstSlash = entry.indexOf(QLatin1Char('/'));
    if (firstSlash >= 0) {
        shorter.remove(firstSlash, entry.lastIndexOf(QLatin1Char('/')) + 1 - firstSlash);
    }
    return metrics.elidedText(shorter, Qt::ElideRight, width);
}

} // namespace

QString ElidingComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the label a pixel in from either side of its field.
    return elided(option.currentText, fontMetrics(), field.width() - 2);
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace boardload::qt
