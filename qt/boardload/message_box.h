#pragma once
// The loader's modal message boxes: a text, a caption, one of four button sets and an icon; the
// result is the button pressed.

#include "boardload/dialog.h"

#include <string>

class QWidget;

namespace boardload::qt {

// Owned by `owner` (none: an application box); an empty caption stands for the application's
// title. Closing the box without a button gives the answer that does not go ahead.
MessageResult runMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                            MessageButtons buttons, MessageIcon icon);

} // namespace boardload::qt
