#pragma once
// The board's memory as the simulated board saw it written: a sparse image of 16-bit words by
// word address. Words never written (or erased since) read as 0xFFFF, like erased flash.

#include <cstdint>
#include <map>
#include <string>

namespace sim {

class MemoryImage {
public:
    void write(std::uint32_t address, std::uint16_t word) { words[address] = word; }
    std::uint16_t wordAt(std::uint32_t address) const;
    bool isWritten(std::uint32_t address) const { return words.count(address) != 0; }
    // Forgets the words of [first, first + count).
    void erase(std::uint32_t first, std::uint64_t count);

    std::size_t writtenCount() const { return words.size(); }
    const std::map<std::uint32_t, std::uint16_t>& writtenWords() const { return words; }

    // Words from the lowest written address to the highest, gaps included.
    std::uint64_t span() const;
    // A raw file beyond this many words (64 MiB) would be mostly gaps: it is refused.
    static constexpr std::uint64_t MaxRawWords = 0x2000000;
    // The words from the lowest written address to the highest, little-endian, gaps as 0xFFFF.
    // An empty image gives an empty file. False when the file cannot be written (a file that was
    // there then stays as it was) or the span is above MaxRawWords.
    bool saveRaw(const std::string& path) const;
    // A readable listing: each run of consecutive words under its address, eight words a line.
    bool saveListing(const std::string& path) const;
    std::string listing() const;

private:
    std::map<std::uint32_t, std::uint16_t> words;
};

} // namespace sim
