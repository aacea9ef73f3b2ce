#include "cli/terminal.h"

#include <io.h>
#include <windows.h>

namespace tonquill {

namespace {

// The console behind the stream, or null: the C library's isatty also says yes for the NUL
// device and other character devices.
HANDLE consoleOf(std::FILE* stream, DWORD& mode) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) {
        return nullptr;
    }
    return handle;
}

} // namespace

bool isTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return consoleOf(stream, mode) != nullptr;
}

bool takesControlSequences(std::FILE* stream) {
    DWORD mode = 0;
    const HANDLE console = consoleOf(stream, mode);
    if (console == nullptr) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace tonquill
