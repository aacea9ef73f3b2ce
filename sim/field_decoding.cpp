/*
 * Unpacks addresses, lengths and data words from the 7-bit bytes of a message and checks its
 * checksum.
 */
#include "sim/field_decoding.h"

#include "boardload/protocol.h"

namespace sim {

AddressField decodeAddress(const std::uint8_t* bytes) {
    AddressField field;
    // The first byte is shared: bits 0..2 are the command, bits 3..6 become address bits 28..31.
    // The bytes 00 20 00 00 00 give address 0x4000000.
    field.command = bytes[0] & 0x07;
    field.address = (std::uint32_t{bytes[0] & 0x78u} << 25) | (std::uint32_t{bytes[1]} << 21) |
                    (std::uint32_t{bytes[2]} << 14) | (std::uint32_t{bytes[3]} << 7) |
                    std::uint32_t{bytes[4]};
    return field;
}

std::uint32_t decodeLength(std::span<const std::uint8_t> bytes) {
    std::uint32_t length = (std::uint32_t{bytes[0]} << 21) | (std::uint32_t{bytes[1]} << 14) |
                           (std::uint32_t{bytes[2]} << 7) | std::uint32_t{bytes[3]};
    if (bytes.size() > 4) {
        length |= std::uint32_t{bytes[4] & 0x07u} << 28;
    }
    return length;
}

bool decodeWord(const std::uint8_t* bytes, std::uint16_t& word) {
    // Two bits are left for the first byte, so 03 7F 7F gives 0xFFFF.
    if (bytes[0] > 0x03) {
        return false;
    }
    word = static_cast<std::uint16_t>((bytes[0] << 14) | (bytes[1] << 7) | bytes[2]);
    return true;
}

bool checksumValid(std::span<const std::uint8_t> message) {
    if (message.size() < 3) {
        return false;
    }
    // The checksum sits just before the closing byte; the sum covers what lies between the first
    // byte and it.
    const std::size_t checksumAt = message.size() - 2;
    return boardload::checksum(message.subspan(1, checksumAt - 1)) == message[checksumAt];
}

} // namespace sim
