#pragma once
// The board's reading of the fields the loader encodes (boardload/protocol.h holds the encoders;
// the tests pin each decoder to its encoder by round trips).

#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

struct AddressField {
    std::uint32_t address = 0;
    std::uint8_t command = 0;
};

// 5 bytes.
AddressField decodeAddress(const std::uint8_t* bytes);
// 4 bytes, or 5 with the length's bits 28..30.
std::uint32_t decodeLength(std::span<const std::uint8_t> bytes);
// 3 bytes; false when the first byte carries more than the word's top two bits.
bool decodeWord(const std::uint8_t* bytes, std::uint16_t& word);
// The bytes after F0 up to and including the checksum add up to a multiple of 128. The message
// runs from F0 to F7.
bool checksumValid(std::span<const std::uint8_t> message);

} // namespace sim
