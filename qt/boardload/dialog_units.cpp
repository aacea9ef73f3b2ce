/*
 * Makes the Qt font a template names and measures a font for converting dialog units to pixels.
 */
#include "qt/boardload/dialog_units.h"

#include <QFontMetrics>

namespace boardload::qt {

QFont dialogFont(const DialogTemplate& dialog) {
    QFont font(QString::fromUtf8(dialog.fontName), dialog.fontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogUnits dialogUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString sample = QString::fromLatin1(AverageWidthSample.data(),
                                               static_cast<qsizetype>(AverageWidthSample.size()));
    // The first value is the width of the whole sample, not of one average character.
    return {metrics.horizontalAdvance(sample), metrics.height()};
}

} // namespace boardload::qt
