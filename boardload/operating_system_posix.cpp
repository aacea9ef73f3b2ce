// Linux and the other POSIX systems, the browser's (emscripten) among them.
#include "boardload/operating_system.h"

namespace boardload {

std::string_view folderSeparators() {
    return "/";
}

bool toLocalTime(std::int64_t time, std::tm& local) {
    const auto seconds = static_cast<std::time_t>(time);
    return ::localtime_r(&seconds, &local) != nullptr;
}

// No message filter stands between the file manager and the window.
void allowDroppedFilesFromOtherProcesses() {}

} // namespace boardload
