#pragma once
// The machine's serial ports as the console tool reaches them: POSIX terminals on Linux, COM ports
// on Windows, with the rule for whether a --serial name is there.

#include "boardload/link.h"

#include <string>

#ifdef _WIN32

#include "platform/serial_win32.h"

namespace tonquill {

using MachineSerialSystem = platform::Win32SerialSystem;

// A port's name (COM5, \\.\COM5) or a file.
inline bool serialDeviceExists(const std::string& name) {
    return platform::Win32SerialSystem::hasDevice(name);
}

} // namespace tonquill

#else

#include "platform/serial_posix.h"

#include <filesystem>

namespace tonquill {

using MachineSerialSystem = platform::PosixSerialSystem;

inline bool serialDeviceExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace tonquill

#endif
