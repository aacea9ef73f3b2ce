#pragma once
// SerialSystem over POSIX terminals: raw 8N1, no flow control, DTR and RTS held off. Port n
// ("COM<n>") is the n-th serial device present: USB-serial adapters, then ACM modems, then real
// UARTs, each in number order. Tests and the console tool may register a device path of their
// own (a pseudo-terminal, say) under a port number; it takes that number's place.

#include "boardload/link.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PosixSerialSystem final : public boardload::SerialSystem {
public:
    void registerPort(unsigned portNumber, std::string devicePath);
    void unregisterPort(unsigned portNumber);
    // The device path behind a port number now, or the empty text.
    std::string devicePath(unsigned portNumber) const;
    // Every port number in use now with its device path, in number order.
    std::map<unsigned, std::string> ports() const;

    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override;
    // The device path.
    std::string systemName(unsigned portNumber) const override { return devicePath(portNumber); }
    std::optional<boardload::DeniedDevice> deniedAccess(unsigned portNumber) const override;

private:
    std::map<unsigned, std::string> registered;
    // The ports whose last open the permissions refused.
    std::map<unsigned, boardload::DeniedDevice> denied;
};

// The serial devices present, in the order that numbers them COM1, COM2, ...: ttyUSB<n>, then
// ttyACM<n>, then the ttyS<n> that sysfs knows as real UARTs, each by number.
std::vector<std::string>
discoverSerialDevices(const std::filesystem::path& devices = "/dev",
                      const std::filesystem::path& ttyClass = "/sys/class/tty");

} // namespace platform
