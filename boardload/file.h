#pragma once
// The files the loader reads, reached by name through a FileStore: a chosen file's bytes, its
// length and its status (size, modification time). The desktop's store reads the disks
// (disk_files.*); a store in memory (memory_files.*) holds files handed over as bytes, as a
// browser's page gets them from a file picker or a drop. The dialogs name files by a text
// either way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace boardload {

// Who else may use a file while we have it open for reading.
enum class ShareMode { DenyNone, DenyWrite };

// A file open for reading; closed when destroyed.
class File {
public:
    virtual ~File() = default;
    // Returns the number of bytes read: fewer at the end of the file, 0 on an error.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // From the start; a position past the end leaves nothing to read.
    virtual bool seek(std::uint64_t offset) = 0;
    virtual std::uint64_t length() const = 0;
};

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0; // calendar seconds
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // Null when no file of that name can be read: none is there, or it is a folder.
    virtual std::unique_ptr<File> open(const std::string& name, ShareMode mode) = 0;
    // None for a missing file.
    virtual std::optional<FileStatus> status(const std::string& name) = 0;
};

// The name without its folder.
std::string fileNameOf(const std::string& path);
// A calendar time in local time, with strftime's conventions.
std::string formatLocalTime(std::int64_t time, const char* format);

} // namespace boardload
