#pragma once
// What the loader's core does in each operating system's own way. Each system's file defines
// these (operating_system_posix.cpp, operating_system_windows.cpp), and the build takes the one
// of the system it builds for.

#include <cstdint>
#include <ctime>
#include <string_view>

namespace boardload {

// The characters that end a folder's name in a path.
std::string_view folderSeparators();
// Calendar seconds as local time; false when the system cannot convert them.
bool toLocalTime(std::int64_t time, std::tm& local);
// Lets files dropped on the window from processes of lower privilege, such as the file manager,
// reach it where the system would filter them out.
void allowDroppedFilesFromOtherProcesses();

} // namespace boardload
