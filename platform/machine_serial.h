#pragma once
// The machine's serial ports as the programs reach them: POSIX terminals on Linux. Windows' COM
// ports get an adapter of their own (serial_win32.*) that takes this place; until then a Windows
// machine has no serial ports to the programs.

#include "boardload/link.h"

#include <map>
#include <memory>
#include <string>

#ifdef _WIN32

namespace platform {

class NoSerialPorts final : public boardload::SerialSystem {
public:
    void registerPort(unsigned, const std::string&) {}
    std::string devicePath(unsigned) const { return {}; }
    std::map<unsigned, std::string> ports() const { return {}; }
    std::unique_ptr<boardload::SerialPort> open(unsigned) override { return nullptr; }
};

using MachineSerialSystem = NoSerialPorts;

} // namespace platform

#else

#include "platform/serial_posix.h"

namespace platform {

using MachineSerialSystem = PosixSerialSystem;

} // namespace platform

#endif
