/*
 * Holds one descriptor for the object's life; a failed create, truncate or write aborts the
 * process.
 */
#include "fuzz/memory_file.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {
namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}

} // namespace

MemoryFile::MemoryFile() : fd(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    if (fd < 0) {
        fail("memfd_create");
    }
    // Names the file only inside this process and while fd is open.
    filePath = "/proc/self/fd/" + std::to_string(fd);
}

MemoryFile::~MemoryFile() {
    close(fd);
}

void MemoryFile::assign(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd, 0) != 0) {
        fail("ftruncate");
    }
    std::size_t written = 0;
    while (written < size) {
        // ftruncate leaves the file position alone, hence the explicit offset; after 4 of 10
        // bytes, the next pass writes 6 at 4.
        const ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        if (n <= 0) {
            fail("pwrite");
        }
        written += static_cast<std::size_t>(n);
    }
}

} // namespace fuzz
