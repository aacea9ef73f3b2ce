#pragma once
// The measures of the font a Qt window draws its template with, for the template's dialog units.

#include "boardload/dialog_units.h"
#include "boardload/resources.h"

#include <QFont>
#include <QRect>

namespace boardload::qt {

// The font a template names, or the closest sans-serif face this system has.
QFont dialogFont(const DialogTemplate& dialog);

// The dialog units of that font as Qt measures it.
DialogUnits dialogUnitsOf(const QFont& font);

inline QRect toQRect(const PixelRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace boardload::qt
