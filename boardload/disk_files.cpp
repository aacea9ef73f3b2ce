#include "boardload/disk_files.h"

#include <cstdio>
#include <sys/stat.h>

namespace boardload {

// Sizes and offsets of files past 2 GiB (the Windows build asks for them).
static_assert(sizeof(off_t) == 8 && sizeof(static_cast<struct stat*>(nullptr)->st_size) == 8);

namespace {

bool isRegularFile(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class DiskFile final : public File {
public:
    explicit DiskFile(std::FILE* openStream) : stream(openStream) {}
    ~DiskFile() override { std::fclose(stream); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::size_t read(void* buffer, std::size_t count) override {
        return std::fread(buffer, 1, count, stream);
    }
    bool seek(std::uint64_t offset) override {
        return ::fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
    }
    std::uint64_t length() const override {
        struct stat info {};
        if (::fstat(::fileno(stream), &info) != 0)
            return 0;
        return static_cast<std::uint64_t>(info.st_size);
    }

private:
    std::FILE* stream;
};

} // namespace

// POSIX knows no share modes: others may always read and write, which is what both modes allow
// of the readers that matter.
std::unique_ptr<File> DiskFileStore::open(const std::string& path, ShareMode /*mode*/) {
    struct stat info {};
    if (!isRegularFile(path, info))
        return nullptr;
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    return stream ? std::make_unique<DiskFile>(stream) : nullptr;
}

std::optional<FileStatus> DiskFileStore::status(const std::string& path) {
    struct stat info {};
    if (!isRegularFile(path, info))
        return std::nullopt;
    return FileStatus{static_cast<std::uint64_t>(info.st_size),
                      static_cast<std::int64_t>(info.st_mtime)};
}

} // namespace boardload
