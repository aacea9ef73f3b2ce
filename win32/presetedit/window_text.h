#pragma once

#include <string>
#include <windows.h>

namespace presetedit::win32 {

// A window's text, a control's caption or contents.
inline std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace presetedit::win32
