// The board reads every field the way the loader's encoders write it.

#include "boardload/protocol.h"
#include "sim/field_decoding.h"

#include <gtest/gtest.h>

namespace {

// Address and command share five data bytes: seven usable bits in each make 35, room for a 32-bit
// address and a command of up to 7. The values include zero, bit 31 alone and every bit set.
TEST(FieldDecoding, AddressAndCommandRoundTrip) {
    for (const std::uint32_t address :
         {0u, 0x4000u, 0x04004000u, 0x7FFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        for (const std::uint8_t command : {std::uint8_t{0}, std::uint8_t{4}, std::uint8_t{7}}) {
            std::uint8_t bytes[5] = {};
            boardload::encodeAddress(address, command, bytes);
            const sim::AddressField field = sim::decodeAddress(bytes);
            EXPECT_EQ(field.address, address);
            EXPECT_EQ(field.command, command);
        }
    }
}

// 0xFFFFFFF is the largest length that fits four groups of seven bits, and 0x10000000 is the first
// that needs a fifth. The decoder gets a span of exactly n bytes, so the size tells it which form
// it has.
TEST(FieldDecoding, LengthRoundTripWithAndWithoutItsFifthByte) {
    for (const std::uint32_t length : {0u, 1u, 0x12345u, 0xFFFFFFFu, 0x10000000u, 0x7FFFFFFFu}) {
        std::uint8_t bytes[5] = {};
        const std::size_t n = boardload::encodeLength(length, bytes);
        EXPECT_EQ(sim::decodeLength(std::span<const std::uint8_t>(bytes, n)), length);
    }
}

TEST(FieldDecoding, WordRoundTripAndBrokenTopByte) {
    for (const unsigned value : {0x0000u, 0x1234u, 0xABCDu, 0xFFFFu}) {
        const auto word = static_cast<std::uint16_t>(value);
        std::uint8_t bytes[3] = {};
        boardload::encodeWord(word, bytes);
        std::uint16_t decoded = 0;
        ASSERT_TRUE(sim::decodeWord(bytes, decoded));
        EXPECT_EQ(decoded, word);
    }
    // Two lower bytes carry 14 bits, which leaves two for the top byte. 0x04 there would mean
    // 0x10000, beyond 16 bits.
    const std::uint8_t broken[3] = {0x04, 0x00, 0x00};
    std::uint16_t decoded = 0;
    EXPECT_FALSE(sim::decodeWord(broken, decoded));
}

TEST(FieldDecoding, ChecksumOfTheWorkedExamples) {
    const std::vector<std::uint8_t> erase = {0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x04, 0x00,
                                             0x01, 0x00, 0x00, 0x00, 0x04, 0x46, 0x45, 0x79, 0xF7};
    // The bytes between F0 and F7 add up to 0x180, a multiple of 0x80; with 0x78 as the checksum
    // they add up to 0x17F.
    EXPECT_TRUE(sim::checksumValid(erase));
    auto wrong = erase;
    wrong[16] = 0x78;
    EXPECT_FALSE(sim::checksumValid(wrong));
    EXPECT_FALSE(sim::checksumValid(std::vector<std::uint8_t>{0xF0, 0xF7}));
}

} // namespace
