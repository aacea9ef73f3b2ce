/*
 * Words a failed window creation as one sentence with the thread's last Windows error.
 */
#include "win32/presetedit/window_failure.h"

#include <cctype>
#include <windows.h>

namespace presetedit::win32 {

std::string windowFailure(std::string_view what) {
    // Read first, before building the text can replace it.
    const DWORD error = GetLastError();
    std::string text(what);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text + " could not be made (Windows error " + std::to_string(error) + ").";
}

} // namespace presetedit::win32
