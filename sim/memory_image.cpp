/*
 * Keeps the written words in a map ordered by address, so the image's bounds are the map's two
 * ends and both the raw file and the listing are produced in one ascending pass. Both are built
 * whole in memory before replaceFile puts them on disk.
 */
#include "sim/memory_image.h"

#include "boardload/text_format.h"
#include "saving/replace_file.h"

#include <vector>

namespace sim {

std::uint16_t MemoryImage::wordAt(std::uint32_t address) const {
    const auto found = words.find(address);
    return found == words.end() ? std::uint16_t{0xFFFF} : found->second;
}

void MemoryImage::erase(std::uint32_t first, std::uint64_t count) {
    auto from = words.lower_bound(first);
    const std::uint64_t end = std::uint64_t{first} + count;
    // The end is computed in 64 bits because it may pass the last address: 0xFFFFFFF0 plus 0x20
    // would wrap to 0x10 in 32 bits. Such a range runs to the end of the map.
    auto to =
        end > 0xFFFFFFFFull ? words.end() : words.lower_bound(static_cast<std::uint32_t>(end));
    words.erase(from, to);
}

std::uint64_t MemoryImage::span() const {
    return words.empty() ? 0 : std::uint64_t{words.rbegin()->first} - words.begin()->first + 1;
}

bool MemoryImage::saveRaw(const std::string& path) const {
    // Checked before allocating, since two words far apart already make a huge span.
    if (span() > MaxRawWords) {
        return false;
    }
    // Gaps read as erased flash.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(span()) * 2, 0xFF);
    for (const auto& [address, word] : words) {
        const std::size_t at = static_cast<std::size_t>(address - words.begin()->first) * 2;
        bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    return saving::replaceFile(path, bytes).ok();
}

std::string MemoryImage::listing() const {
    std::string text = boardload::format("# %zu words written\n", words.size());
    std::uint64_t expected = 0;
    std::size_t inLine = 0;
    bool first = true;
    for (const auto& [address, word] : words) {
        // A gap starts a new addressed line: words at 0x10, 0x11 and 0x20 give two lines,
        // "0x00000010:" with two words and "0x00000020:" with one.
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
    const std::string text = listing();
    return saving::replaceFile(
               path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
        .ok();
}

} // namespace sim
