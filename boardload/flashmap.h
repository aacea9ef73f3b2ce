#pragma once
// How the board's memories divide into erasable sectors, in 16-bit words. The destination check
// asks where a sector starts; the update sizes its erase wait by the sectors a range touches.

#include <array>
#include <cstdint>
#include <span>

namespace boardload {

// Indices of the memory type combo and of SectorTable.
constexpr std::uint16_t MemoryTypeRam = 0; // RAM, SDRAM, E2PROM, DataFlash
constexpr std::uint16_t MemoryTypeFlash = 1;

struct SectorLayout {
    std::uint32_t period;      // the layout repeats every period words (a power of two)
    std::uint16_t sectorCount; // sectors in one period
    // sectorCount + 1 ascending word offsets within the period; the last one equals the period.
    std::span<const std::uint32_t> sectorStarts;
    std::uint8_t noErase; // nonzero: written without erasing
};

extern const std::array<SectorLayout, 2> SectorTable;

// The row of a memory type. An index without a row (0xFFFF while a detection runs) gets the
// flash row, the one that never lets a write through unchecked.
const SectorLayout& sectorLayout(std::uint16_t memoryTypeIndex);

// The word address at which the sector holding the address begins.
std::uint32_t sectorStart(std::uint32_t address, std::uint16_t memoryTypeIndex);

// The first word past the flash: its sector layout repeats beyond, its memory does not.
constexpr std::uint32_t FlashEnd = 0x200000;

// Whether words words written from start stay within the memory: on the flash the last one
// comes before FlashEnd; RAM has no size here.
bool fitsMemory(std::uint64_t words, std::uint32_t start, std::uint16_t memoryTypeIndex);

// How many sectors the range [start, start + length) overlaps; a range may run on into the
// following periods, and past the 32-bit address space without wrapping. Length 0 counts as the
// sector holding start.
std::uint32_t sectorsTouched(std::uint32_t length, std::uint32_t start,
                             std::uint16_t memoryTypeIndex);

} // namespace boardload
