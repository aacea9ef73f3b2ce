#include "boardload/flashmap.h"

#include <algorithm>

namespace boardload {

namespace {

constexpr std::uint32_t FlashWords = FlashEnd;
constexpr std::uint32_t SmallSector = 0x1000;
constexpr std::uint32_t LargeSector = 0x8000;

// 8 small sectors, 62 large ones, 8 small ones, and the end mark.
constexpr std::array<std::uint32_t, 79> flashStarts() {
    std::array<std::uint32_t, 79> starts{};
    std::size_t i = 0;
    for (std::uint32_t a = 0; a < LargeSector; a += SmallSector)
        starts[i++] = a;
    // Large sectors stop one LargeSector short of the end: (0x1F8000 - 0x8000) / 0x8000 gives 62,
    // filling entries 8 to 69.
    for (std::uint32_t a = LargeSector; a < FlashWords - LargeSector; a += LargeSector)
        starts[i++] = a;
    for (std::uint32_t a = FlashWords - LargeSector; a < FlashWords; a += SmallSector)
        starts[i++] = a;
    starts[i] = FlashWords;
    return starts;
}

constexpr std::array<std::uint32_t, 79> FlashStarts = flashStarts();
static_assert(FlashStarts[8] == 0x8000 && FlashStarts[70] == 0x1F8000 &&
              FlashStarts[78] == FlashWords);

constexpr std::array<std::uint32_t, 2> RamStarts = {0, 1};

// Index of the sector that holds an offset within one period.
std::uint32_t sectorIndex(const SectorLayout& layout, std::uint32_t offset) {
    const auto starts = layout.sectorStarts.first(layout.sectorCount);
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<std::uint32_t>(after - starts.begin()) - 1;
}

} // namespace

const std::array<SectorLayout, 2> SectorTable = {{
    {1, 1, RamStarts, 1},
    {FlashWords, 78, FlashStarts, 0},
}};

const SectorLayout& sectorLayout(std::uint16_t memoryTypeIndex) {
    return memoryTypeIndex < SectorTable.size() ? SectorTable[memoryTypeIndex]
                                                : SectorTable[MemoryTypeFlash];
}

std::uint32_t sectorStart(std::uint32_t address, std::uint16_t memoryTypeIndex) {
    const SectorLayout& layout = sectorLayout(memoryTypeIndex);
    // The masks work only because a period is a power of two. Flash address 0x209000 splits into
    // base 0x200000 and offset 0x9000, giving 0x208000; with the RAM period of 1 the address comes
    // back unchanged.
    const std::uint32_t offset = address & (layout.period - 1);
    const std::uint32_t base = address & ~(layout.period - 1);
    return base + layout.sectorStarts[sectorIndex(layout, offset)];
}

bool fitsMemory(std::uint64_t words, std::uint32_t start, std::uint16_t memoryTypeIndex) {
    // Written without erasing: every word a sector, no end known.
    if (sectorLayout(memoryTypeIndex).noErase != 0) {
        return true;
    }
    return start + words <= FlashEnd;
}

std::uint32_t sectorsTouched(std::uint32_t length, std::uint32_t start,
                             std::uint16_t memoryTypeIndex) {
    const SectorLayout& layout = sectorLayout(memoryTypeIndex);
    // Sectors numbered across periods; 64 bits so that a range past 0xFFFFFFFF still counts.
    const auto globalIndex = [&layout](std::uint64_t address) {
        const std::uint64_t period = address / layout.period;
        const auto offset = static_cast<std::uint32_t>(address % layout.period);
        return period * layout.sectorCount + sectorIndex(layout, offset);
    };
    // The last word is inclusive, hence the - 1. Flash start 0x7000 with length 0x2000 ends at
    // 0x8FFF, so sectors 7 and 8 give 2.
    const std::uint64_t last = std::uint64_t{start} + std::max<std::uint32_t>(length, 1) - 1;
    return static_cast<std::uint32_t>(globalIndex(last) - globalIndex(start) + 1);
}

} // namespace boardload
