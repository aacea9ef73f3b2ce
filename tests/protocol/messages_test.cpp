// The bytes of every message, against worked examples.
#include "boardload/protocol.h"
#include "boardload/text_format.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace boardload {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Code 0x87 travels as 0x47, the fifth byte of the long messages below, with 0x05 and 0x07 right
// after it. The last field is the text "1.05" in ASCII and appears in none of the expected bytes.
const BoardIdentity Board{0x87, 0x05, 0x07, 0x312E3035};

// Cuts the output array to the size the builder returned, so a refused command, size 0, comes back
// as an empty vector.
Bytes erase(std::uint32_t address, std::uint32_t length) {
    std::array<std::uint8_t, EraseCommandMaxBytes> out{};
    const std::size_t size = BuildEraseCommand(Board, address, length, out);
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes packet(std::uint32_t address, const Bytes& data, bool shortForm, std::uint8_t command = 0) {
    std::array<std::uint8_t, SysExBufferSize> out{};
    const std::size_t size = BuildDataPacket(Board, address, data, command, shortForm, out);
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

// Offsets 1 up to and including the checksum add up to a multiple of 128.
unsigned sumAfterStart(const Bytes& message) {
    return std::accumulate(message.begin() + 1, message.end() - 1, 0u);
}

TEST(MessagesTest, EraseCommandOfTheWorkedExample) {
    // The length 0x12345 is split into 7-bit groups, highest first: 00 04 46 45. The bytes from
    // offset 1 up to the checksum add up to 263, and 384 - 263 = 121 = 0x79.
    EXPECT_EQ(erase(0x00004000, 0x00012345),
              (Bytes{0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,
                     0x04, 0x46, 0x45, 0x79, 0xF7}));
}

TEST(MessagesTest, EraseCommandWithAFifthLengthByteAndBit31OfTheAddress) {
    // 2^28 is the first length that four 7-bit groups cannot hold. Bits 28 to 30 go into an extra
    // byte after those four, here 0x01 at offset 16, which makes the message 19 bytes long.
    const Bytes long19 = erase(0, 0x10000000);
    ASSERT_EQ(long19.size(), 19u);
    EXPECT_EQ(long19[16], 0x01);
    EXPECT_EQ(Bytes(long19.begin() + 12, long19.begin() + 16), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(sumAfterStart(long19) % 128, 0u);

    const Bytes high = erase(0x80000000, 1);
    ASSERT_EQ(high.size(), 18u);
    // Address bits 28 to 31 share a byte with the command: (8 << 3) | 4 = 0x44.
    EXPECT_EQ(high[7], 0x44);

    EXPECT_EQ(erase(0, 0x7FFFFFFF).size(), 19u);
    EXPECT_TRUE(erase(0, 0x80000000).empty()) << "2^31 words cannot be expressed";
}

TEST(MessagesTest, DataPacketOfTheWorkedExample) {
    // Data bytes come low byte first: 0xCD 0xAB is the word 0xABCD, which travels as 02 57 4D.
    EXPECT_EQ(packet(0x04004000, {0x34, 0x12, 0xCD, 0xAB}, false),
              (Bytes{0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x00, 0x20, 0x01,
                     0x00, 0x00, 0x00, 0x24, 0x34, 0x02, 0x57, 0x4D, 0x6E, 0xF7}));
}

TEST(MessagesTest, ShortDataPacketHasNeitherBoardFieldsNorChecksum) {
    EXPECT_EQ(
        packet(0x04004000, {0x34, 0x12}, true, 5),
        (Bytes{0xF0, 0x00, 0x20, 0x00, 0x05, 0x20, 0x01, 0x00, 0x00, 0x00, 0x24, 0x34, 0xF7}));
}

TEST(MessagesTest, FullPacketsFillTheOutputBufferExactly) {
    Bytes words(2 * MaxPacketWords);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint8_t>(i * 37);
    const Bytes full = packet(0x1F8000, words, false);
    // The long form takes 14 bytes around the data and 3 for each word: 14 + 3 * 256 = 782. The
    // short form leaves out three board fields and the checksum, hence 778.
    EXPECT_EQ(full.size(), 782u);
    EXPECT_EQ(sumAfterStart(full) % 128, 0u);
    for (std::size_t i = 1; i + 1 < full.size(); ++i)
        ASSERT_LT(full[i], 0x80) << "offset " << i;
    EXPECT_EQ(packet(0x1F8000, words, true).size(), 778u);
}

TEST(MessagesTest, PacketsRefuseOddOrOversizedData) {
    EXPECT_TRUE(packet(0, {0x01}, false).empty());
    // The size is even, so it is the 257th word that gets this packet refused.
    EXPECT_TRUE(packet(0, Bytes(2 * MaxPacketWords + 2), false).empty());
    std::array<std::uint8_t, 10> small{};
    // One word needs 14 + 3 = 17 bytes; a buffer of 10 gives size 0 instead of a truncated
    // message.
    EXPECT_EQ(BuildDataPacket(Board, 0, Bytes{1, 2}, 0, false, small), 0u);
}

TEST(MessagesTest, FieldEncodings) {
    std::array<std::uint8_t, 5> field{};
    encodeAddress(0xF0000000, 7, field.data());
    EXPECT_EQ(field, (std::array<std::uint8_t, 5>{0x7F, 0x00, 0x00, 0x00, 0x00}));
    encodeAddress(0x0FFFFFFF, 0, field.data());
    EXPECT_EQ(field, (std::array<std::uint8_t, 5>{0x00, 0x7F, 0x7F, 0x7F, 0x7F}));
    std::array<std::uint8_t, 3> word{};
    encodeWord(0xFFFF, word.data());
    EXPECT_EQ(word, (std::array<std::uint8_t, 3>{0x03, 0x7F, 0x7F}));
    EXPECT_EQ(checksum(Bytes{0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00,
                             0x00, 0x04, 0x46, 0x45}),
              0x79);
}

struct WireCase {
    std::uint8_t code;
    std::uint8_t wire;
};

class WireCodeTest : public testing::TestWithParam<WireCase> {};

TEST_P(WireCodeTest, TravelsAndReadsBack) {
    // Bit 7 of the code moves to bit 6, because a data byte must stay below 0x80: 0x87 becomes
    // 0x47. The codes tried here have bit 6 clear, so the way back is unambiguous.
    EXPECT_EQ(wireCode(GetParam().code), GetParam().wire);
    EXPECT_EQ(codeFromWire(GetParam().wire), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, WireCodeTest,
                         testing::Values(WireCase{0x87, 0x47}, WireCase{0x05, 0x05},
                                         WireCase{0x00, 0x00}, WireCase{0x3F, 0x3F},
                                         WireCase{0x80, 0x40}, WireCase{0xBF, 0x7F}),
                         [](const testing::TestParamInfo<WireCase>& param) {
                             return format("code_%02X", unsigned{param.param.code});
                         });

TEST(MessagesTest, FixedMessages) {
    std::array<std::uint8_t, PostIdentifyNoticeBytes> notice{};
    BuildPostIdentifyNotice(0, notice);
    // Arrays of different sizes do not compare, so this line also ties PostIdentifyNoticeBytes to
    // 7 at compile time.
    EXPECT_EQ(notice, (std::array<std::uint8_t, 7>{0xF0, 0x00, 0x20, 0x00, 0x43, 0x00, 0xF7}));
    EXPECT_EQ(IdentityRequest, (std::array<std::uint8_t, 6>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    EXPECT_EQ(RebootRequest,
              (std::array<std::uint8_t, 9>{0xB0, 0x63, 0x37, 0xB0, 0x62, 0x52, 0xB0, 0x06, 0x23}));
    EXPECT_EQ(BaudSwapRequest, (std::array<std::uint8_t, 3>{0xB0, 0x66, 0x7E}));
}

} // namespace
} // namespace boardload
