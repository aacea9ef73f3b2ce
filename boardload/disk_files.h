#pragma once
// The desktop's files: those of the machine's disks, named by their paths.

#include "boardload/file.h"

namespace boardload {

class DiskFileStore final : public FileStore {
public:
    std::unique_ptr<File> open(const std::string& path, ShareMode mode) override;
    std::optional<FileStatus> status(const std::string& path) override;
};

} // namespace boardload
