#pragma once
// SerialSystem over Win32 communication ports: raw 8N1, no flow control, DTR and RTS held off.
// Port n is the one Windows calls COM<n>, opened as \\.\COM<n> and not shared. The ports present
// are those the registry's HARDWARE\DEVICEMAP\SERIALCOMM lists and those QueryDosDevice knows.
// Tests and the console tool may register a device path of their own under a port number; it
// takes that number's place.

#include "boardload/link.h"

#include <map>
#include <string>

namespace platform {

class Win32SerialSystem final : public boardload::SerialSystem {
public:
    // Whether a --serial name is there: a DOS device (COM5, \\.\COM5) or a file.
    static bool hasDevice(const std::string& path);

    void registerPort(unsigned portNumber, std::string devicePath);
    // The device path behind a port number: the registered one (a port's name, COM5, as
    // \\.\COM5), else \\.\COM<n>.
    std::string devicePath(unsigned portNumber) const;
    // Every port number present now with its device path, in number order.
    std::map<unsigned, std::string> ports() const;
    // The path that opens the port (\\.\COM<n> works for every number, where COM<n> does not).
    std::string systemName(unsigned portNumber) const override { return devicePath(portNumber); }

    std::unique_ptr<boardload::SerialPort> open(unsigned portNumber) override;

private:
    std::map<unsigned, std::string> registered;
};

} // namespace platform
