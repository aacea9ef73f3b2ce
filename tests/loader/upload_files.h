#pragma once
// Files of every kind the loader is given, made byte by byte in a temporary folder of the test's
// own that disappears with it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace boardload::testing {

using Bytes = std::vector<std::uint8_t>;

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
// Bytes 0, 1, 2, ... of the given length.
Bytes plainData(std::size_t size);

} // namespace boardload::testing
