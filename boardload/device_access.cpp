#include "boardload/device_access.h"

#include "boardload/resources.h"
#include "boardload/text_format.h"

namespace boardload {

std::string deniedAccessText(const DeniedDevice& device) {
    // Joining root's group is no advice to give.
    if (device.group == "root") {
        return format(text(Text::DeviceOnlyForRoot).c_str(), device.path.c_str());
    }
    return format(text(Text::DeviceAccessDenied).c_str(), device.path.c_str(), device.group.c_str(),
                  device.group.c_str());
}

} // namespace boardload
