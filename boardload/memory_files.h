#pragma once
// Files handed over as bytes, each under a name, as a browser's page gets them from its file
// picker or a drop: the page puts the file here and gives the dialog its name, as a desktop
// gives it a path.

#include "boardload/file.h"

#include <functional>
#include <map>
#include <vector>

namespace boardload {

class MemoryFileStore final : public FileStore {
public:
    // A file of the same name is replaced; one opened before keeps the bytes it was opened with,
    // so that an upload under way sends one file whole.
    void put(const std::string& name, std::int64_t modificationTime,
             std::vector<std::uint8_t> bytes);

    std::unique_ptr<File> open(const std::string& name, ShareMode mode) override;
    std::optional<FileStatus> status(const std::string& name) override;

private:
    struct Entry {
        std::int64_t modificationTime = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    std::map<std::string, Entry, std::less<>> files;
};

} // namespace boardload
