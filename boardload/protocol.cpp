#include "protocol.h"

namespace boardload {

std::uint8_t wireCode(std::uint8_t code) {
    return (code & 0x80) ? static_cast<std::uint8_t>((code & 0x3F) | 0x40) : code;
}

std::uint8_t codeFromWire(std::uint8_t byte) {
    return (byte & 0x40) ? static_cast<std::uint8_t>((byte & 0x3F) + 0x80) : byte;
}

} // namespace boardload
