#pragma once
// What the editor says when the system would not make one of its windows (no desktop to show
// it on, no memory left): thrown, and shown in a box where the program started.

#include <string>
#include <string_view>

namespace presetedit::win32 {

// From GetLastError(): "WHAT could not be made (Windows error N)."
std::string windowFailure(std::string_view what);

} // namespace presetedit::win32
