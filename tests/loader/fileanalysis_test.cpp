// What the loader reads from the files it is given: kinds, proposed destinations, firmware
// soundness, the bank selection after an upload and the destination text.

#include "boardload/disk_files.h"
#include "boardload/fileanalysis.h"
#include "boardload/flashmap.h"
#include "testing/upload_files.h"

#include <gtest/gtest.h>

namespace boardload::testing {
namespace {

// Builds small files byte by byte and checks what the analysis functions make of them. The
// fixture's opened() writes the bytes to a temporary folder and hands out the reopened file, so
// the tests go through the disk store. One file is held at a time: a reference from an earlier
// call ends with the next call. Two further suites at the end need no file and check the
// destination text and the shortened path on plain strings.
class FileAnalysis : public ::testing::Test {
protected:
    // Opens a file made of these bytes.
    File& opened(const Bytes& bytes) {
        // The handle goes before the same f.bin is written again, so the old file is no longer
        // open while its bytes are replaced.
        file.reset();
        file = files.open(folder.write("f.bin", bytes), ShareMode::DenyNone);
        EXPECT_NE(file, nullptr);
        return *file;
    }

    // Members are destroyed in reverse order: the file closes first, then the store goes, and the
    // folder is left for last.
    TempFolder folder;
    DiskFileStore files;
    std::unique_ptr<File> file;
};

// The size limit is inclusive: 0x20000 bytes pass and one byte more fails. A one-byte file and a
// preset fail as well.
TEST_F(FileAnalysis, FirmwareImageIsRecognisedUpTo0x20000Bytes) {
    EXPECT_TRUE(isFirmwareImage(opened(firmwareImage("V1.05", 0x20000))));
    EXPECT_FALSE(isFirmwareImage(opened(firmwareImage("V1.05", 0x20001))));
    EXPECT_FALSE(isFirmwareImage(opened(Bytes{'R'})));
    EXPECT_FALSE(isFirmwareImage(opened(presetFile())));
}

// Of 0x1001 bytes the first 0x1000 are summed as 0x800 words, so changing the last byte to 0x55
// leaves the sum at 0.
TEST_F(FileAnalysis, WordSumLeavesOutAnOddLastByte) {
    EXPECT_EQ(firmwareWordSum(opened(firmwareImage("V1.05", 0x1001))), 0);
    Bytes odd = firmwareImage("V1.05", 0x1001);
    odd.back() = 0x55;
    EXPECT_EQ(firmwareWordSum(opened(odd)), 0);
    EXPECT_NE(firmwareWordSum(opened(firmwareImage("V1.05", 0x1000, false))), 0);
    // Words are read low byte first and the sum wraps at 16 bits: 0x0001 + 0xFFFF = 0x10000, which
    // leaves 0. Read high byte first, the same bytes would give 0x00FF.
    EXPECT_EQ(firmwareWordSum(opened(Bytes{0x01, 0x00, 0xFF, 0xFF})), 0);
}

// Four bytes are enough to recognise the record, and three are too few even when the first two
// match.
TEST_F(FileAnalysis, PresetFileIsRecognisedByItsHeaderRecord) {
    EXPECT_TRUE(isPresetFile(opened(presetFile())));
    EXPECT_TRUE(isPresetFile(opened(Bytes{0xB9, 0xF6, 0, 0})));
    EXPECT_FALSE(isPresetFile(opened(Bytes{0xB9, 0xF6, 0})));
}

TEST_F(FileAnalysis, FirmwareVersionNeedsSignatureAndVersionText) {
    auto version = readFirmwareVersion(opened(firmwareImage("V2.03")));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 2);
    EXPECT_EQ(version->minor, 3);
    EXPECT_FALSE(readFirmwareVersion(opened(firmwareImage("X2.03"))));
    EXPECT_FALSE(readFirmwareVersion(opened(firmwareImage("V2-03"))));
    Bytes unsigned_ = firmwareImage("V2.03");
    // The version text V2.03 still stands in the image; the changed text at offset 22 alone must
    // make the reading fail.
    putText(unsigned_, 22, "TQFIRMWARF");
    EXPECT_FALSE(readFirmwareVersion(opened(unsigned_)));
    Bytes cut = firmwareImage("V2.03");
    // Cut to 35 bytes, the image is too short for the version to be read, and the answer is empty
    // instead of a partial version.
    cut.resize(35);
    EXPECT_FALSE(readFirmwareVersion(opened(cut)));
}

// A tag table whose entry 0 carries entry0Value and whose entry 3 is tagged 0x83.
Bytes tagTable(std::uint32_t entry0Value, std::uint32_t destination) {
    // Entries take 6 bytes, a 16-bit tag and then a 32-bit value: entry n has its tag at 6n and
    // its value at 6n + 2. Entry 3 therefore sits at 18 and 20. Tags not set here stay 0.
    Bytes table(512, 0);
    putU32(table, 2, entry0Value);
    putU16(table, 6, 0x11);
    // Entry 1 has another tag, so its 0x90000 must not be proposed.
    putU32(table, 8, 0x90000);
    putU16(table, 18, 0x83);
    putU32(table, 20, destination);
    // Entry 4 repeats the tag 0x83 with another value; the expected proposal shows that the first
    // match wins.
    putU16(table, 24, 0x83);
    putU32(table, 26, 0x999999);
    return table;
}

// An address table of two entries loaded at base; the first entry points past the header.
Bytes addressTable(std::uint32_t base, std::uint16_t marker, std::uint32_t follower) {
    Bytes table(600, 0);
    putU16(table, 0, 2);
    // The header is a 2-byte count and two 4-byte entries, 10 bytes or 5 words. An entry of
    // 0x10005 thus points right behind it when the table is loaded at 0x10000, the address the
    // test expects back.
    putU32(table, 2, base + 5);
    putU32(table, 6, base + 0x40);
    putU16(table, 10, marker);
    // The follower counts when the marker is absent: 0x70000 is then accepted and 0x70001 is not.
    // With the marker 0xF9FA, a follower of 1 does no harm.
    putU32(table, 18, follower);
    return table;
}

TEST_F(FileAnalysis, HeaderProposals) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<std::uint32_t> proposal;
    };
    Bytes shortBank = bankFile(0x123456);
    // One byte short of the 464 a bank needs, so the address it holds must not be proposed.
    shortBank.resize(463);
    const Case cases[] = {
        {"bank with its address", bankFile(0x123456), 0x123456},
        {"bank with address 0", bankFile(0), bankFileDefaultAddress},
        {"bank shorter than 464 bytes", shortBank, std::nullopt},
        {"address table with marker", addressTable(0x10000, 0xF9FA, 1), 0x10000},
        {"address table with follower", addressTable(0x10000, 0, 0x70000), 0x10000},
        {"address table with neither", addressTable(0x10000, 0, 0x70001), std::nullopt},
        {"tag table", tagTable(0xFFFFFFFF, 0x180000), 0x180000},
        // Entry 0's value makes the address-table range test hold: the tag table is not tried.
        {"tag table passing the range test", tagTable(0x10, 0x180000), std::nullopt},
        {"preset file", presetFile(), std::nullopt},
        {"plain data", plainData(2048), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proposeDestinationFromHeader(opened(c.bytes)), c.proposal) << c.what;
    }
}

// A selection has bit 15 set, the program in the high byte and the bank in the low one: program 5
// with bank 3 gives 0x8000 + 0x0500 + 3 = 0x8503. A result of 0 means that nothing is to be
// selected.
TEST_F(FileAnalysis, PostUploadSelection) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint16_t selection;
    };
    Bytes noMarker = bankWithPrograms("0033", 498, {{5, 3}});
    // The program table still names program 5 with bank 3, but without the marker it must not be
    // consulted: 0x8000 is expected, not 0x8503.
    putU16(noMarker, 462, 0x1234);
    Bytes tags = tagTable(0xFFFFFFFF, 0x180000);
    // The table's word 0x0185 yields bank 5: the upper byte and bit 7 do not reach the selection.
    putProgramTable(tags, 498, {{9, 0x0185}});
    const Case cases[] = {
        {"first program with a bank", bankWithPrograms("0033", 498, {{5, 3}, {7, 9}}), 0x8503},
        {"format 0098 uses base 498", bankWithPrograms("0098", 498, {{0, 0x7F}}), 0x807F},
        {"format 0094 uses base 498", bankWithPrograms("0094", 498, {{127, 1}}), 0xFF01},
        {"other formats use base 594", bankWithPrograms("0100", 594, {{2, 4}}), 0x8204},
        {"marker not set: bank 0, program 0", noMarker, 0x8000},
        {"all skipped, fallback pair", bankWithPrograms("0033", 498, {}, 0x82, 0x87), 0x8207},
        {"all skipped, no fallback", bankWithPrograms("0033", 498, {}), 0},
        {"tag table", tags, 0x8905},
        {"preset file", presetFile(), 0},
        {"plain data", plainData(4096), 0},
    };
    for (const Case& c : cases) {
        File& bank = opened(c.bytes);
        // Starting in the middle of the file shows that the function finds its own positions and
        // does not rely on the caller's.
        bank.seek(700);
        EXPECT_EQ(ComputePostUploadSelection(bank), c.selection) << c.what;
        std::uint8_t first = 0;
        EXPECT_EQ(bank.read(&first, 1), 1u) << c.what;
        EXPECT_EQ(first, c.bytes[0]) << c.what << ": the file is left at its start";
    }
}

TEST_F(FileAnalysis, PostUploadSelectionOfAShortBankReadsDefaults) {
    // Without a word at 464, N is 10 and the marker is read at 482; a marker that cannot be
    // read is 0: bank 0, program 0.
    Bytes bank = bankFile(0);
    // The file now ends just where the word at 464 would begin.
    bank.resize(464);
    EXPECT_EQ(ComputePostUploadSelection(opened(bank)), 0x8000);
    // A program table beyond the end of the file selects nothing.
    bank.resize(484);
    // N is now present as 10 and the marker at 482 is set in the file's last word, so the program
    // table is looked for and found missing: 0, not 0x8000.
    putU16(bank, 464, 10);
    putU16(bank, 482, 0xFFFF);
    EXPECT_EQ(ComputePostUploadSelection(opened(bank)), 0);
}

// Every case starts with 0x1234 as the address in use, and a rejected text gives that address
// back. The text shown has its prefix made uniform even when rejected: 40g0 becomes 0x40g0. An
// empty text means address 0, whereas a bare 0x changes nothing.
TEST(DestinationText, FormsAndRejections) {
    struct Case {
        const char* text;
        std::uint16_t memoryType;
        DestinationVerdict verdict;
        std::uint32_t address;
        const char* shown;
    };
    const Case cases[] = {
        {"4000", MemoryTypeFlash, DestinationVerdict::Accepted, 0x4000, "0x4000"},
        {"x4000", MemoryTypeFlash, DestinationVerdict::Accepted, 0x4000, "0x4000"},
        {"0X4000", MemoryTypeFlash, DestinationVerdict::Accepted, 0x4000, "0x4000"},
        {"", MemoryTypeFlash, DestinationVerdict::Accepted, 0, "0x0"},
        {"0x70000", MemoryTypeFlash, DestinationVerdict::Accepted, 0x70000, "0x70000"},
        {"0x4001", MemoryTypeRam, DestinationVerdict::Accepted, 0x4001, "0x4001"},
        {"0x4001", MemoryTypeFlash, DestinationVerdict::NotSectorStart, 0x1234, "0x4001"},
        {"40g0", MemoryTypeFlash, DestinationVerdict::NotHex, 0x1234, "0x40g0"},
        {"0x 4000", MemoryTypeFlash, DestinationVerdict::NotHex, 0x1234, "0x 4000"},
        // Nothing to read after the prefix keeps the address in use.
        {"0x", MemoryTypeRam, DestinationVerdict::Accepted, 0x1234, "0x"},
        {"0xx", MemoryTypeRam, DestinationVerdict::Accepted, 0x1234, "0xx"},
        // More than 32 bits would land somewhere else in the board.
        {"0x100004000", MemoryTypeFlash, DestinationVerdict::NotHex, 0x1234, "0x100004000"},
        {"0xFFFFFFFF", MemoryTypeRam, DestinationVerdict::Accepted, 0xFFFFFFFF, "0xffffffff"},
    };
    for (const Case& c : cases) {
        DestinationCheck check = checkDestinationText(c.text, 0x1234, c.memoryType);
        EXPECT_EQ(check.verdict, c.verdict) << c.text;
        EXPECT_EQ(check.address, c.address) << c.text;
        EXPECT_EQ(check.normalisedText, c.shown) << c.text;
    }
}

TEST(FileNameLine, LongPathsKeepTheirEnds) {
    std::string fifty(50, 'a');
    EXPECT_EQ(shortenedPath(fifty), fifty);
    std::string longer = "/home/someone/firmware/releases/2024/board-q6s-1.05.bin";
    EXPECT_EQ(shortenedPath(longer), "/home/someone/fir...leases/2024/board-q6s-1.05.bin");
    // 17 characters from the start, three dots and 30 from the end make the 50 allowed; the path
    // itself has 55.
    EXPECT_EQ(shortenedPath(longer).size(), 50u);
    // Names are UTF-8: characters are counted and kept whole, not bytes.
    std::string umlauts = "/home/j\u00FCrgen/kl\u00E4nge/" + std::string(26, 'a') + ".TQB";
    // Each umlaut takes two bytes, so the 50 characters are 52 bytes. The assertion makes sure
    // that a limit counted in bytes would fail here.
    ASSERT_GT(umlauts.size(), 50u);
    EXPECT_EQ(shortenedPath(umlauts), umlauts) << "50 characters";
    std::string cut = "/home/j\u00FCrgen/kl\u00E4\u00E4nge/" + std::string(30, 'b') + ".TQB";
    EXPECT_EQ(shortenedPath(cut),
              "/home/j\u00FCrgen/kl\u00E4\u00E4..." + std::string(26, 'b') + ".TQB");
}

} // namespace
} // namespace boardload::testing
