#pragma once
// Fuzz input handed to code that only reads files by path: an anonymous in-memory file (memfd)
// reached through /proc/self/fd, rewritten for every input, so no run touches the disk.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the whole content; aborts when the system refuses, since a run would then test
    // nothing.
    void assign(const std::uint8_t* data, std::size_t size);
    const std::string& path() const { return filePath; }

private:
    int fd;
    std::string filePath;
};

} // namespace fuzz
