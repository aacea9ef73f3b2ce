#pragma once
// Files the loader reads, their status, and the names and times shown of them.

#include <cstdint>
#include <cstdio>
#include <string>

namespace boardload {

// Who else may use a file while we have it open for reading.
enum class ShareMode { DenyNone, DenyWrite };

// A file opened for reading; closed on destruction.
class File {
public:
    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open(const std::string& path, ShareMode mode);
    bool isOpen() const { return stream != nullptr; }
    // Returns the number of bytes read: fewer at the end of the file, 0 on an error.
    std::size_t read(void* buffer, std::size_t count);
    bool seek(std::uint64_t offset);
    std::uint64_t length() const;
    void close();

private:
    std::FILE* stream = nullptr;
};

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0; // calendar seconds
};

// False for a missing file.
bool getFileStatus(const std::string& path, FileStatus& status);
// The name without its folder.
std::string fileNameOf(const std::string& path);
// A calendar time in local time, with strftime's conventions.
std::string formatLocalTime(std::int64_t time, const char* format);

} // namespace boardload
