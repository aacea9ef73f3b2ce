/*
 * Sorts an errno into denial or not, and looks up the file's group only for a denial.
 */
#include "platform/denied_device.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

std::optional<boardload::DeniedDevice> deniedDevice(const std::string& path, int openError) {
    if (openError != EACCES && openError != EPERM)
        return std::nullopt;
    return boardload::DeniedDevice{path, owningGroup(path)};
}

std::string owningGroup(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    // An id without an entry returns 0 but leaves found null; that, like an entry too big for the
    // buffer, falls through to the number.
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(status.st_gid);
}

} // namespace platform
