/*
 * Keeps the written words in a map ordered by address, and the code leans on that order: erasing
 * cuts out a key range, the span comes from the first and last keys, and both output formats walk
 * upwards. The raw file fills gaps through wordAt, while the listing visits written words alone
 * and starts a new line after a gap. Either save succeeds only once the file has also closed
 * without error.
 */
#include "sim/memory_image.h"

#include "boardload/text_format.h"

#include <cstdio>
#include <memory>

namespace sim {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Closing is where a full disk shows, so its result counts too.
bool finish(FilePtr file, bool written) {
    // release() takes the file from the pointer, so FileCloser does not close it again. The close
    // stands first so that it runs even when written is false.
    return std::fclose(file.release()) == 0 && written;
}

} // namespace

std::uint16_t MemoryImage::wordAt(std::uint32_t address) const {
    const auto found = words.find(address);
    return found == words.end() ? std::uint16_t{0xFFFF} : found->second;
}

void MemoryImage::erase(std::uint32_t first, std::uint64_t count) {
    auto from = words.lower_bound(first);
    // Needs 64 bits: first 0xFFFFFFF0 with count 0x20 ends at 0x100000010, which in 32 bits would
    // wrap to 0x10, below first.
    const std::uint64_t end = std::uint64_t{first} + count;
    auto to =
        end > 0xFFFFFFFFull ? words.end() : words.lower_bound(static_cast<std::uint32_t>(end));
    words.erase(from, to);
}

std::uint64_t MemoryImage::span() const {
    return words.empty() ? 0 : std::uint64_t{words.rbegin()->first} - words.begin()->first + 1;
}

bool MemoryImage::saveRaw(const std::string& path) const {
    // Checked before the open, since "wb" would already have emptied an existing file.
    if (span() > MaxRawWords) {
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    bool written = true;
    if (!words.empty()) {
        const std::uint32_t last = words.rbegin()->first;
        // A 32-bit counter would wrap to 0 after 0xFFFFFFFF and never pass a last word at that
        // address.
        for (std::uint64_t address = words.begin()->first; address <= last && written; ++address) {
            const std::uint16_t word = wordAt(static_cast<std::uint32_t>(address));
            const unsigned char bytes[2] = {static_cast<unsigned char>(word & 0xFF),
                                            static_cast<unsigned char>(word >> 8)};
            written = std::fwrite(bytes, 1, 2, file.get()) == 2;
        }
    }
    return finish(std::move(file), written);
}

std::string MemoryImage::listing() const {
    std::string text = boardload::format("# %zu words written\n", words.size());
    std::uint64_t expected = 0;
    std::size_t inLine = 0;
    bool first = true;
    for (const auto& [address, word] : words) {
        if (first || address != expected) {
            text += first ? "" : "\n";
            text += boardload::format("0x%08X:", address);
            inLine = 0;
        } else if (inLine == 8) {
            text += boardload::format("\n0x%08X:", address);
            inLine = 0;
        }
        text += boardload::format(" %04X", word);
        ++inLine;
        expected = std::uint64_t{address} + 1;
        first = false;
    }
    if (!first) {
        text += "\n";
    }
    return text;
}

bool MemoryImage::saveListing(const std::string& path) const {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    const std::string text = listing();
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return finish(std::move(file), written);
}

} // namespace sim
