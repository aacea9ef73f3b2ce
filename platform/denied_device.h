#pragma once
// Tells an open that failed for lack of permission from one that found nothing, and names the
// group that may open the device (the one owning it: dialout for serial adapters, audio for the
// sound devices).

#include "boardload/device_access.h"

#include <optional>
#include <string>

namespace platform {

// The denial behind an open of path that failed with openError (an errno value); nothing when
// the error was another (no such device, busy, ...).
std::optional<boardload::DeniedDevice> deniedDevice(const std::string& path, int openError);

// The name of the group that owns the file, its number when the group has no name; empty when
// the file is not there.
std::string owningGroup(const std::string& path);

} // namespace platform
