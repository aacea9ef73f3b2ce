#pragma once
// The loader's questions in the system's message box (MessageBoxW), owned by a window: the
// buttons, the icon and the caption by the core's rules of message boxes.

#include "boardload/dialog.h"

#include <string>
#include <windows.h>

namespace boardload::win32 {

// The button pressed; the refusing answer when the box could not be shown.
MessageResult runMessageBox(HWND owner, const std::string& text, const std::string& caption,
                            MessageButtons buttons, MessageIcon icon);

} // namespace boardload::win32
