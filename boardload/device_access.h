#pragma once
// A device that is there but that this user may not open: what the faces tell instead of
// treating it as absent, so that the user knows which group to join.

#include <string>

namespace boardload {

struct DeniedDevice {
    std::string path;  // "/dev/ttyUSB0"
    std::string group; // the group that owns it ("dialout"), its number when it has no name

    bool operator==(const DeniedDevice&) const = default;
};

// What the loader says about it, with what to do: join the group, or for a device of root's
// group, give it another.
std::string deniedAccessText(const DeniedDevice& device);

} // namespace boardload
