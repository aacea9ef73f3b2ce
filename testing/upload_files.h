#pragma once
// Files of every kind the loader is given, made byte by byte in a temporary folder of the test's
// own that disappears with it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace boardload::testing {

using Bytes = std::vector<std::uint8_t>;

// A new empty folder of that name's prefix in the temporary folder.
std::filesystem::path freshTempFolder(const std::string& prefix);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string pathOf(const std::string& name) const { return (folder / name).string(); }

private:
    std::filesystem::path folder;
};

void putU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void putU32(Bytes& bytes, std::size_t offset, std::uint32_t value);
void putText(Bytes& bytes, std::size_t offset, const std::string& text);

// "RD", the "TQFIRMWARE" signature and the version text ("V1.05"), padded to size bytes, with
// a word that makes the checksum come out right unless a broken checksum is asked for.
Bytes firmwareImage(const std::string& version = "V1.05", std::size_t size = 0x400,
                    bool soundChecksum = true);
// Sets the correction word at offset 38 so that the image's words sum to 0.
void sealFirmware(Bytes& image);
// A preset file as the editor writes it: 116 bytes beginning with the header record.
Bytes presetFile();
// A bank file of 1024 bytes with its destination at offset 4 and the format tag at 146.
Bytes bankFile(std::uint32_t destination, const std::string& formatTag = "0033");
// Makes the file 4096 bytes long and gives it a program table at base to be searched: program
// p of each (p, word) pair points at that word, every other program is skipped; then the
// fallback pair.
void putProgramTable(Bytes& file, std::size_t base,
                     const std::vector<std::pair<unsigned, std::uint16_t>>& programs,
                     std::uint16_t fallbackProgram = 0xFFFF, std::uint16_t fallbackBank = 0);
// A bank file with such a program table.
Bytes bankWithPrograms(const std::string& formatTag, std::size_t base,
                       const std::vector<std::pair<unsigned, std::uint16_t>>& programs,
                       std::uint16_t fallbackProgram = 0xFFFF, std::uint16_t fallbackBank = 0);
// A bank file (destination 0) whose upload ends in the selection of program 3 of bank 9 on
// every channel.
Bytes bankSelectingBank9Program3();
// Bytes 0, 1, 2, ... of the given length.
Bytes plainData(std::size_t size);

} // namespace boardload::testing
