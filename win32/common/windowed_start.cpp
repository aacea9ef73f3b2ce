#include "win32/common/windowed_start.h"

#include "win32/common/utf16.h"

#include <cstdio>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace tonquill::win32 {

CommandLine::CommandLine() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) {
        words.push_back(toUtf8(wide[i]));
    }
    LocalFree(wide);
    for (const std::string& word : words) {
        pointers.push_back(word.c_str());
    }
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
