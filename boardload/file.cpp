#include "boardload/file.h"

#include "boardload/operating_system.h"

#include <ctime>
#include <sys/stat.h>

namespace boardload {

// Sizes and offsets of files past 2 GiB (the Windows build asks for them).
static_assert(sizeof(off_t) == 8 && sizeof(static_cast<struct stat*>(nullptr)->st_size) == 8);

namespace {

bool isRegularFile(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

// POSIX knows no share modes: others may always read and write, which is what both modes allow
// of the readers that matter.
bool File::open(const std::string& path, ShareMode /*mode*/) {
    close();
    struct stat info {};
    if (!isRegularFile(path, info))
        return false;
    stream = std::fopen(path.c_str(), "rb");
    return stream != nullptr;
}

std::size_t File::read(void* buffer, std::size_t count) {
    return stream ? std::fread(buffer, 1, count, stream) : 0;
}

bool File::seek(std::uint64_t offset) {
    return stream && ::fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t File::length() const {
    struct stat info {};
    if (!stream || ::fstat(::fileno(stream), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void File::close() {
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

bool getFileStatus(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (!isRegularFile(path, info))
        return false;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.modificationTime = static_cast<std::int64_t>(info.st_mtime);
    return true;
}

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
