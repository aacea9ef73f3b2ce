// Windows.
#include "boardload/operating_system.h"

#include <windows.h>

namespace boardload {

// Windows separates folders with either.
std::string_view folderSeparators() {
    return "/\\";
}

bool toLocalTime(std::int64_t time, std::tm& local) {
    const auto seconds = static_cast<std::time_t>(time);
    return ::localtime_s(&local, &seconds) == 0;
}

// Windows keeps a program from receiving dropped files, and the messages that carry them, from
// processes of lower privilege such as the file manager, unless it lets them through. Systems
// older than the call run without it.
void allowDroppedFilesFromOtherProcesses() {
    using MessageFilter = BOOL(WINAPI*)(UINT message, DWORD flag);
    constexpr DWORD AddToAllowed = 1;
    static const MessageFilter changeMessageFilter = [] {
        HMODULE user32 = LoadLibraryA("user32.dll");
        return user32 == nullptr ? nullptr
                                 : reinterpret_cast<MessageFilter>(reinterpret_cast<void*>(
                                       GetProcAddress(user32, "ChangeWindowMessageFilter")));
    }();
    if (changeMessageFilter != nullptr) {
        for (UINT message : {0x0233u /* files dropped */, 0x004Au /* data copied */,
                             0x0049u /* global data copy */}) {
            changeMessageFilter(message, AddToAllowed);
        }
    }
}

} // namespace boardload
