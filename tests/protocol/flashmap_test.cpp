/*
 * Checks the sector arithmetic for flash and RAM: which sector start an address rounds down to,
 * and how many sectors a range overlaps. The flash cases describe eight 4 KB sectors, then 62 of
 * 32 KB from 0x8000, then eight of 4 KB from 0x1F8000, which gives the 78 that SectorTable must
 * also report. Past 0x200000 the rounding goes on in 4 KB steps, while RAM is treated as sectors
 * of one byte.
 */
#include "boardload/flashmap.h"
#include "boardload/text_format.h"

#include <gtest/gtest.h>

namespace boardload {
namespace {

struct StartCase {
    std::uint32_t address;
    std::uint16_t memoryType;
    std::uint32_t start;
};

class SectorStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(SectorStartTest, FindsTheSectorHoldingTheAddress) {
    const StartCase& c = GetParam();
    EXPECT_EQ(sectorStart(c.address, c.memoryType), c.start);
}

// Both sides of each change of size are covered: 0x1F7FFF falls in the 32 KB sector at 0x1F0000,
// while 0x1F8FFF falls in the 4 KB sector at 0x1F8000.
INSTANTIATE_TEST_SUITE_P(Cases, SectorStartTest,
                         testing::Values(StartCase{0x7FFF, MemoryTypeFlash, 0x7000},
                                         StartCase{0x8000, MemoryTypeFlash, 0x8000},
                                         StartCase{0x8001, MemoryTypeFlash, 0x8000},
                                         StartCase{0x1F7FFF, MemoryTypeFlash, 0x1F0000},
                                         StartCase{0x1F8FFF, MemoryTypeFlash, 0x1F8000},
                                         StartCase{0x1F9000, MemoryTypeFlash, 0x1F9000},
                                         StartCase{0x1FFFFF, MemoryTypeFlash, 0x1FF000},
                                         StartCase{0x201234, MemoryTypeFlash, 0x201000},
                                         StartCase{0x4000000, MemoryTypeFlash, 0x4000000},
                                         StartCase{0xFFFFFFFF, MemoryTypeFlash, 0xFFFFF000},
                                         StartCase{0x1234, MemoryTypeRam, 0x1234},
                                         StartCase{0xFFFFFFFF, MemoryTypeRam, 0xFFFFFFFF},
                                         // An undecided memory type is held to the flash layout.
                                         StartCase{0x7FFF, 0xFFFF, 0x7000}),
                         [](const testing::TestParamInfo<StartCase>& param) {
                             // The address and type together must be unique, since 0x7FFF and
                             // 0xFFFFFFFF each appear under two types.
                             return format("at_%X_type_%u", param.param.address,
                                           unsigned{param.param.memoryType});
                         });

struct TouchCase {
    std::uint32_t start;
    std::uint32_t length;
    std::uint16_t memoryType;
    std::uint32_t sectors;
};

class SectorsTouchedTest : public testing::TestWithParam<TouchCase> {};

// sectorsTouched takes the length before the start, the reverse of the order in TouchCase.
TEST_P(SectorsTouchedTest, CountsTheOverlappedSectors) {
    const TouchCase& c = GetParam();
    EXPECT_EQ(sectorsTouched(c.length, c.start, c.memoryType), c.sectors);
}

// From 0x4000, a length of 0x10000 covers four 4 KB sectors up to 0x8000 and then the 32 KB
// sectors at 0x8000 and 0x10000, six in all. Length 0 in RAM still counts as one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectorsTouchedTest,
    testing::Values(
        TouchCase{0, 1, MemoryTypeFlash, 1}, TouchCase{0, 0x1000, MemoryTypeFlash, 1},
        TouchCase{0, 0x1001, MemoryTypeFlash, 2}, TouchCase{0, 0x8000, MemoryTypeFlash, 8},
        TouchCase{0, 0x8001, MemoryTypeFlash, 9}, TouchCase{0, 0x200000, MemoryTypeFlash, 78},
        TouchCase{0, 0x200001, MemoryTypeFlash, 79}, TouchCase{0x4000, 0x10000, MemoryTypeFlash, 6},
        TouchCase{0x1FF800, 0x1000, MemoryTypeFlash, 2},
        TouchCase{0x4000000, 0x1000, MemoryTypeFlash, 1},
        // Running past the 32-bit address space keeps counting.
        TouchCase{0xFFFFF000, 0x2000, MemoryTypeFlash, 2}, TouchCase{100, 5, MemoryTypeRam, 5},
        TouchCase{100, 0, MemoryTypeRam, 1},
        TouchCase{0xFFFFFFFF, 0xFFFFFFFF, MemoryTypeRam, 0xFFFFFFFF}),
    [](const testing::TestParamInfo<TouchCase>& param) {
        return format("from_%X_length_%X_type_%u", param.param.start, param.param.length,
                      unsigned{param.param.memoryType});
    });

// The memory type is the index into SectorTable, so the order of its rows must match the
// constants.
TEST(SectorTableTest, FlashNeedsErasingRamDoesNot) {
    EXPECT_EQ(SectorTable[MemoryTypeFlash].noErase, 0);
    EXPECT_NE(SectorTable[MemoryTypeRam].noErase, 0);
    EXPECT_EQ(SectorTable[MemoryTypeFlash].sectorCount, 78);
}

} // namespace
} // namespace boardload
