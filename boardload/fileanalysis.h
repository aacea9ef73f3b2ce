#pragma once
// What the loader reads from a file before and during its upload: which kind of file it is, the
// destination it belongs at, whether a firmware image is sound, and the bank and program to
// select once a sound bank is in the board. The session's operations built on these
// (InspectChosenFile, RefreshFileState, CheckBeforeUpdate) are LoaderSession's (file_checks.cpp).

#include "boardload/file.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace boardload {

constexpr std::uint64_t firmwareImageMaxBytes = 0x20000;
constexpr std::uint64_t tableFileMinBytes = 464;
constexpr std::uint32_t presetFileAddress = 0x70000;
constexpr std::uint32_t bankFileDefaultAddress = 0x80000;
// Below this address only a firmware image may be written.
constexpr std::uint32_t lowestDataAddress = 0x4000;

// At most 0x20000 bytes and beginning with "RD".
bool isFirmwareImage(File& file);
// The 16-bit wrapping sum of the file's little-endian words; an odd last byte is left out. A
// sound firmware image sums to 0. Reads the file in small blocks.
std::uint16_t firmwareWordSum(File& file);
// At least 4 bytes, beginning with B9 F6, the header record of a preset file.
bool isPresetFile(File& file);

struct FirmwareVersion {
    int major = 0;
    int minor = 0;
    // Majors first, the minors only when the majors are equal.
    auto operator<=>(const FirmwareVersion&) const = default;
};
// The version text "Vx.yy" of an image carrying the "TQFIRMWARE" signature.
std::optional<FirmwareVersion> readFirmwareVersion(File& file);

// The destination a bank, address-table or tag-table file names in its own header.
std::optional<std::uint32_t> proposeDestinationFromHeader(File& file);

// Bit 15: select after the upload; bits 8-14: program; bits 0-6: bank. 0 for files that are
// neither bank nor tag-table files. Leaves the file at offset 0.
std::uint16_t ComputePostUploadSelection(File& file);

// The file name line's form of a path: long paths keep their first 17 and last 30 characters.
std::string shortenedPath(const std::string& path);

enum class DestinationVerdict { Accepted, NotHex, NotSectorStart };
struct DestinationCheck {
    DestinationVerdict verdict = DestinationVerdict::Accepted;
    std::uint32_t address = 0;  // the accepted address
    std::string normalisedText; // the text the field then shows
};
// Why a destination text names no address: it is empty, or a prefix ("0x", "x") without digits,
// which the field reads as 0 or as the address it holds; tonquill's --address and the page
// refuse it as a slip. Empty when digits follow.
std::string missingAddressDigits(std::string_view text);

// Reads the Destination Address field's text; a text without digits keeps the current address.
DestinationCheck checkDestinationText(const std::string& text, std::uint32_t currentAddress,
                                      std::uint16_t memoryTypeIndex);

} // namespace boardload
