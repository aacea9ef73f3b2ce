#include "boardload/qt/dialog_units.h"

#include <QFontMetrics>
#include <algorithm>

namespace boardload::qt {

namespace {

// Rounds to the nearest pixel, as dialog-unit conversions always have.
int scaled(int units, int base, int divisor) {
    const int product = units * base;
    const int half = divisor / 2;
    return product >= 0 ? (product + half) / divisor : (product - half) / divisor;
}

} // namespace

QFont dialogFont(const DialogTemplate& dialog) {
    QFont font(QString::fromUtf8(dialog.fontName), dialog.fontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the Latin letters, rounded to the nearest pixel.
    const int alphabetWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    averageWidth = std::max(1, (alphabetWidth / 26 + 1) / 2);
    lineHeight = std::max(1, metrics.height());
}

int DialogUnits::toPixelsX(int units) const {
    return scaled(units, averageWidth, 4);
}

int DialogUnits::toPixelsY(int units) const {
    return scaled(units, lineHeight, 8);
}

QRect DialogUnits::toPixels(const DialogRect& rect) const {
    const int left = toPixelsX(rect.x);
    const int top = toPixelsY(rect.y);
    // Both edges are converted, so neighbouring controls meet where the template has them meet.
    return {left, top, toPixelsX(rect.x + rect.width) - left,
            toPixelsY(rect.y + rect.height) - top};
}

} // namespace boardload::qt
