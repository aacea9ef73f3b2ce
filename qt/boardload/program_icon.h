#pragma once
// The program's icon (resource 128): the window icon and the icon control of the About dialog.

#include <QIcon>

namespace boardload::qt {

QIcon programIcon();

} // namespace boardload::qt
