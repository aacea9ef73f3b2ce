#pragma once
// Dialog templates place their controls in dialog units of the dialog's font: a quarter of the
// font's average character width across and an eighth of its height down. Converting with the
// metrics of the font actually used keeps texts fitting their controls whatever font stands in.

#include "boardload/resources.h"

#include <QFont>
#include <QRect>

namespace boardload::qt {

// The font a template names, or the closest sans-serif face this system has.
QFont dialogFont(const DialogTemplate& dialog);

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int baseWidth() const { return averageWidth; }
    int baseHeight() const { return lineHeight; }
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(const DialogRect& rect) const;

private:
    int averageWidth;
    int lineHeight;
};

} // namespace boardload::qt
