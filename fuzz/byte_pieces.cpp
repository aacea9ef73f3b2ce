/*
 * Cuts the input front to back into views, not copies, so the data must outlive the pieces; a lone
 * last byte is dropped.
 */
#include "fuzz/byte_pieces.h"

#include <algorithm>

namespace fuzz {

std::vector<BytePiece> bytePieces(std::span<const std::uint8_t> data) {
    std::vector<BytePiece> pieces;
    while (data.size() >= 2) {
        const std::size_t length = std::min<std::size_t>(data[1] & 0x7F, data.size() - 2);
        pieces.push_back(
            {std::uint64_t{data[0]} * 1000, (data[1] & 0x80) != 0, data.subspan(2, length)});
        data = data.subspan(2 + length);
    }
    return pieces;
}

} // namespace fuzz
