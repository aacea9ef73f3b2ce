#pragma once
// A fuzz input read as bytes that arrive in pieces over time, the form of the byte-stream
// targets: [delay ms] [length | 0x80] [length bytes] ..., the delay counted from the piece
// before, the length at most 127, the top bit a flag whose meaning each target gives.

#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

struct BytePiece {
    std::uint64_t delayMicros;
    bool flagged;
    std::span<const std::uint8_t> bytes;
};

// A last piece shorter than its length takes what is there.
std::vector<BytePiece> bytePieces(std::span<const std::uint8_t> data);

} // namespace fuzz
