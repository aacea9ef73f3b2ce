#pragma once
// A dialog template of the core as the system's own in-memory dialog template (DLGTEMPLATEEX),
// which CreateDialogIndirectParamW builds: the system then places every control by its dialog
// units in the template's font, as MapDialogRect converts them, and its dialog manager gives the
// window the keyboard of a dialog (Tab and the groups, Enter on the default button, Escape, the
// mnemonics).

#include "boardload/resources.h"

#include <cstdint>
#include <vector>
#include <windows.h>

namespace boardload::win32 {

// The template's bytes, DWORD-aligned as the system wants them; the window starts hidden.
std::vector<std::uint32_t> buildDialogTemplate(const DialogTemplate& dialog);

// The window style and the class of each kind of control.
DWORD controlStyle(const ControlTemplate& control);
const wchar_t* controlClass(ControlKind kind);

} // namespace boardload::win32
