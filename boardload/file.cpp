#include "boardload/file.h"

#include "boardload/operating_system.h"

#include <ctime>

namespace boardload {

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(folderSeparators());
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string formatLocalTime(std::int64_t time, const char* format) {
    std::tm local{};
    if (!toLocalTime(time, local))
        return {};
    char text[256];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

} // namespace boardload
