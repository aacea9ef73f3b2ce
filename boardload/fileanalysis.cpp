#include "boardload/fileanalysis.h"

#include "boardload/flashmap.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"

#include <array>
#include <cstring>
#include <vector>

namespace boardload {

namespace {

// Reads exactly count bytes at offset; false when the file holds fewer there.
bool readAt(File& file, std::uint64_t offset, void* destination, std::size_t count) {
    return file.seek(offset) && file.read(destination, count) == count;
}

// A value that cannot be read keeps what the variable held before.
bool readU16At(File& file, std::uint64_t offset, std::uint16_t& value) {
    std::array<std::uint8_t, 2> bytes{};
    if (!readAt(file, offset, bytes.data(), bytes.size())) {
        return false;
    }
    // Low byte first: the bytes 34 12 give 0x1234.
    value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool readU32At(File& file, std::uint64_t offset, std::uint32_t& value) {
    std::array<std::uint8_t, 4> bytes{};
    if (!readAt(file, offset, bytes.data(), bytes.size())) {
        return false;
    }
    // Each byte is widened before its shift; as an int, a fourth byte of 0x80 or more would be
    // shifted into the sign bit.
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

bool startsWith(File& file, std::uint64_t offset, const char* expected) {
    // The expected text may have at most 16 characters, the size of the buffer below. Its closing
    // zero is not compared.
    std::size_t count = std::strlen(expected);
    std::array<char, 16> bytes{};
    return readAt(file, offset, bytes.data(), count) &&
           std::memcmp(bytes.data(), expected, count) == 0;
}

bool isBankFile(File& file) {
    return file.length() >= tableFileMinBytes && startsWith(file, 0, "Bank");
}

constexpr int tagTableEntries = 64;
constexpr std::uint16_t destinationTag = 0x83;

// The offset of the first entry of a tag table tagged with the destination, if the file is one.
std::optional<std::uint64_t> destinationTagEntry(File& file) {
    // Each entry takes 6 bytes, a 16-bit tag and then its value, so a file shorter than 384 bytes
    // is no tag table.
    std::array<std::uint8_t, 6 * tagTableEntries> table{};
    if (!readAt(file, 0, table.data(), table.size())) {
        return std::nullopt;
    }
    auto tagAt = [&](std::size_t offset) {
        return static_cast<std::uint16_t>(table[offset] | table[offset + 1] << 8);
    };
    // A table has tag 0 in its first entry, which is why the search below starts at the second.
    if (tagAt(0) != 0) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < tagTableEntries; ++k) {
        if (tagAt(6 * k) == destinationTag) {
            // A byte offset, not an index: the entry with k = 3 gives 18, and its address is read
            // from 20.
            return 6 * k;
        }
    }
    return std::nullopt;
}

} // namespace

bool isFirmwareImage(File& file) {
    return file.length() <= firmwareImageMaxBytes && startsWith(file, 0, "RD");
}

std::uint16_t firmwareWordSum(File& file) {
    std::array<std::uint8_t, 4096> block{};
    std::uint16_t sum = 0;
    if (!file.seek(0)) {
        return sum;
    }
    // Only whole words count: of a file of 5 bytes, 4 are summed.
    std::uint64_t remaining = file.length() & ~std::uint64_t{1};
    while (remaining > 0) {
        std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block.size()));
        // Rounded down so that block[i + 1] stays within what was read. A read that brings no
        // whole word ends the loop, which would otherwise go on for ever after an error.
        std::size_t got = file.read(block.data(), wanted) & ~std::size_t{1};
        if (got == 0) {
            break;
        }
        for (std::size_t i = 0; i < got; i += 2) {
            // The sum wraps at 16 bits: 0xFFFF and 0x0001 add up to 0, the result the callers take
            // for a good image.
            sum = static_cast<std::uint16_t>(sum + (block[i] | block[i + 1] << 8));
        }
        remaining -= got;
    }
    return sum;
}

bool isPresetFile(File& file) {
    std::array<std::uint8_t, 4> head{};
    // Two bytes decide, but four must be there: a shorter file is no preset file.
    return readAt(file, 0, head.data(), head.size()) && head[0] == 0xB9 && head[1] == 0xF6;
}

std::optional<FirmwareVersion> readFirmwareVersion(File& file) {
    std::array<char, 5> text{};
    // The version stands right behind the ten characters of the name, in the form "V1.07", which
    // gives major 1 and minor 7.
    if (!startsWith(file, 22, "TQFIRMWARE") || !readAt(file, 32, text.data(), text.size()) ||
        text[0] != 'V' || text[2] != '.') {
        return std::nullopt;
    }
    return FirmwareVersion{text[1] - '0', (text[3] - '0') * 10 + (text[4] - '0')};
}

// Tries three layouts in turn: a bank file, an address table, a tag table. A file whose first
// entries look like an address table but which fails the closer checks gets no proposal, and the
// tag table is not tried.
std::optional<std::uint32_t> proposeDestinationFromHeader(File& file) {
    if (file.length() < tableFileMinBytes) {
        return std::nullopt;
    }
    if (startsWith(file, 0, "Bank")) {
        // Starts at 0 so that a field that cannot be read ends in the default address, as a stored
        // 0 does.
        std::uint32_t address = 0;
        readU32At(file, 4, address);
        return address == 0 ? bankFileDefaultAddress : address;
    }
    // An address-table image: its first entry points just past the header of 1 + 2E words.
    std::uint16_t entries = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    readU16At(file, 0, entries);
    readU32At(file, 2, first);
    readU32At(file, 6, second);
    // Addresses count words here. With 3 entries the header has 7 words, so a first entry of
    // 0x40007 gives the base 0x40000.
    std::uint32_t base = first - 2u * entries - 1u;
    // The second entry must lie above the base and less than 0x20000 words from it. A header of
    // zeros fails: its base wraps to 0xFFFFFFFF, and no second entry is above that.
    if (base < second && second < base + 0x20000u) {
        // The header's length in bytes, 2 for the count and 4 for each entry: 14 with 3 entries.
        std::uint32_t tableEnd = 4u * entries + 2u;
        if (file.length() <= tableEnd + second - first) {
            return std::nullopt;
        }
        // A field that cannot be read confirms nothing.
        std::uint16_t marker = 0;
        std::uint32_t follower = 0;
        // One of two signs is enough: the word 0xF9FA right behind the header, or, 8 bytes after
        // the header's end, a 32-bit value whose low word is 0.
        bool markerMatches = readU16At(file, tableEnd, marker) && marker == 0xF9FA;
        bool followerMatches = readU32At(file, tableEnd + 8u, follower) && (follower & 0xFFFF) == 0;
        if (markerMatches || followerMatches) {
            return base;
        }
        return std::nullopt;
    }
    if (std::optional<std::uint64_t> entry = destinationTagEntry(file)) {
        std::uint32_t address = 0;
        // The address follows the entry's 2-byte tag.
        if (readU32At(file, *entry + 2, address)) {
            return address;
        }
    }
    return std::nullopt;
}

// Returns 0 when there is nothing to select. Otherwise the top bit is set, the program stands in
// bits 8 to 14 and the low 7 bits of its value at the bottom: program 5 with the value 3 gives
// 0x8503.
std::uint16_t ComputePostUploadSelection(File& file) {
    constexpr std::uint16_t selectFlag = 0x8000;
    constexpr std::uint16_t skippedProgram = 0xFFFF;
    std::uint16_t result = 0;
    bool bank = false;
    bool tagTable = false;
    if (file.length() >= tableFileMinBytes) {
        bank = isBankFile(file);
        tagTable = !bank && destinationTagEntry(file).has_value();
    }
    if (bank || tagTable) {
        // Stays 10 if the count cannot be read.
        std::uint16_t count = 10;
        readU16At(file, 464, count);
        // Where the table of 128 program pointers starts. It moves to 594 only for a bank file
        // with none of the three marks at 146; a tag table keeps 498.
        std::uint64_t base = 498;
        if (bank && !startsWith(file, 146, "0033") && !startsWith(file, 146, "0098") &&
            !startsWith(file, 146, "0094")) {
            base = 594;
        }
        std::uint16_t marker = 0;
        // Its place depends on the count: with 10 it is read at byte 482.
        readU16At(file, 462 + 2 * std::uint64_t{count}, marker);
        // Without the marker 0xFFFF this stands as the result: the bare flag, program 0 with value
        // 0.
        result = selectFlag;
        if (marker == 0xFFFF) {
            // From here 0 means "not found yet". The flag makes every hit differ from 0, even
            // program 0 with value 0, and so ends the loop.
            result = 0;
            std::uint16_t pointer = skippedProgram;
            std::uint16_t value = skippedProgram;
            for (unsigned program = 0; program < 128 && result == 0; ++program) {
                readU16At(file, base + 2 * program, pointer);
                // The pointer counts words, hence the doubling: 0x0200 leads to byte 0x400. If the
                // read fails, value still holds skippedProgram from the round before, so the
                // program counts as skipped.
                readU16At(file, 2 * std::uint64_t{pointer}, value);
                if (value != skippedProgram) {
                    result = static_cast<std::uint16_t>(selectFlag | program << 8 | (value & 0x7F));
                }
            }
            std::uint16_t fallbackProgram = skippedProgram;
            std::uint16_t fallbackBank = 0;
            // The 128 pointers take 256 bytes; right behind them stand a program and a bank, used
            // when every program was skipped.
            if (result == 0 && readU16At(file, base + 256, fallbackProgram) &&
                fallbackProgram != skippedProgram) {
                readU16At(file, base + 258, fallbackBank);
                result = static_cast<std::uint16_t>(selectFlag | (fallbackProgram & 0x7F) << 8 |
                                                    (fallbackBank & 0x7F));
            }
        }
    }
    // The caller gets the file back at its start, whatever was read above.
    file.seek(0);
    return result;
}

std::string shortenedPath(const std::string& path) {
    // Paths are UTF-8: the line counts and cuts characters, never the bytes inside one.
    std::vector<std::size_t> characterStarts;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte starts one.
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80) {
            characterStarts.push_back(i);
        }
    }
    if (characterStarts.size() <= 50) {
        return path;
    }
    // 17 characters, three dots and the last 30 make 50, the length up to which a path is shown
    // whole.
    return path.substr(0, characterStarts[17]) + "..." +
           path.substr(characterStarts[characterStarts.size() - 30]);
}

std::string missingAddressDigits(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
    } else if (digits.starts_with('x') || digits.starts_with('X')) {
        digits.remove_prefix(1);
    }
    if (!digits.empty()) {
        return {};
    }
    // Appended, not concatenated: mingw's GCC 12 at -O3 takes the temporaries for an overlap.
    std::string message = "\"";
    message.append(text).append("\" is not a hexadecimal number");
    return message;
}

DestinationCheck checkDestinationText(const std::string& text, std::uint32_t currentAddress,
                                      std::uint16_t memoryTypeIndex) {
    // An empty field means address 0, while a bare "0x" has no digits and keeps the current
    // address.
    std::string normalised = text.empty() ? "0x0" : text;
    for (char& c : normalised) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Together with the next step this turns "x4000" and "4000" alike into "0x4000". Lower case
    // comes first so that "X" and "0X" are known too.
    if (normalised.front() == 'x') {
        normalised.erase(0, 1);
    }
    if (normalised.rfind("0x", 0) != 0) {
        normalised.insert(0, "0x");
    }
    // Starts as a refusal with the current address, so the early returns below change nothing.
    DestinationCheck check{DestinationVerdict::NotHex, currentAddress, normalised};
    // After this test only digits, a to f and x are left, which the digit arithmetic below relies
    // on.
    if (normalised.find_first_not_of("0123456789abcdefx") != std::string::npos) {
        return check;
    }
    // Digits after the prefix up to the first other character; none leaves the address as it was.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (std::size_t i = 2; i < normalised.size() && normalised[i] != 'x'; ++i, ++digits) {
        char c = normalised[i];
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        // Tested after each digit, so value stays below 37 bits and cannot overflow, however long
        // the text is.
        if (value > 0xFFFFFFFFu) {
            return check; // a 33-bit address would wrap to somewhere else in the board
        }
    }
    std::uint32_t address = digits == 0 ? currentAddress : static_cast<std::uint32_t>(value);
    if (sectorStart(address, memoryTypeIndex) != address) {
        check.verdict = DestinationVerdict::NotSectorStart;
        return check;
    }
    check.verdict = DestinationVerdict::Accepted;
    check.address = address;
    return check;
}

} // namespace boardload
