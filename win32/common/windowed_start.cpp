#include "win32/common/windowed_start.h"

#include "win32/common/utf16.h"

#include <cstdio>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace tonquill::win32 {

std::vector<std::string> commandLineArguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(toUtf8(wide[i]));
    }
    LocalFree(wide);
    return result;
}

void sayToParentConsole() {
    if (GetStdHandle(STD_ERROR_HANDLE) != nullptr || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    std::FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
}

} // namespace tonquill::win32
