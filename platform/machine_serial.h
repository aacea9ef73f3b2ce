#pragma once
// The machine's serial ports as the programs reach them: POSIX terminals on Linux, COM ports on
// Windows, with the rule for whether a --serial name is there.

#include "boardload/link.h"

#include <string>

#ifdef _WIN32

#include "platform/serial_win32.h"

namespace platform {

using MachineSerialSystem = Win32SerialSystem;

// A port's name (COM5, \\.\COM5) or a file.
inline bool serialDeviceExists(const std::string& name) {
    return Win32SerialSystem::hasDevice(name);
}

} // namespace platform

#else

#include "platform/serial_posix.h"

#include <filesystem>

namespace platform {

using MachineSerialSystem = PosixSerialSystem;

inline bool serialDeviceExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace platform

#endif
