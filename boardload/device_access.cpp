#include "boardload/device_access.h"

#include "boardload/resources.h"
#include "boardload/text_format.h"

namespace boardload {

std::string deniedAccessText(const DeniedDevice& device) {
    return format(text(Text::DeviceAccessDenied).c_str(), device.path.c_str(), device.group.c_str(),
                  device.group.c_str());
}

} // namespace boardload
