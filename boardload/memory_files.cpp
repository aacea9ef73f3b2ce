#include "boardload/memory_files.h"

#include <algorithm>
#include <cstring>

namespace boardload {

namespace {

class MemoryFile final : public File {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<std::uint8_t>> content)
        : bytes(std::move(content)) {}

    std::size_t read(void* buffer, std::size_t count) override {
        if (position >= bytes->size())
            return 0;
        const std::size_t start = static_cast<std::size_t>(position);
        const std::size_t got = std::min(count, bytes->size() - start);
        std::memcpy(buffer, bytes->data() + start, got);
        position += got;
        return got;
    }
    bool seek(std::uint64_t offset) override {
        position = offset;
        return true;
    }
    std::uint64_t length() const override { return bytes->size(); }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint64_t position = 0;
};

} // namespace

void MemoryFileStore::put(const std::string& name, std::int64_t modificationTime,
                          std::vector<std::uint8_t> bytes) {
    files[name] = {modificationTime,
                   std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

// Nobody else writes a file held here.
std::unique_ptr<File> MemoryFileStore::open(const std::string& name, ShareMode /*mode*/) {
    const auto found = files.find(name);
    return found == files.end() ? nullptr : std::make_unique<MemoryFile>(found->second.bytes);
}

std::optional<FileStatus> MemoryFileStore::status(const std::string& name) {
    const auto found = files.find(name);
    if (found == files.end())
        return std::nullopt;
    return FileStatus{found->second.bytes->size(), found->second.modificationTime};
}

} // namespace boardload
