/*
 * Builds test files in memory and writes them to a folder that lives as long as its TempFolder.
 * The builders start from zeros or a patterned filler and then overwrite fields at fixed offsets,
 * so a later write wins where two overlap. Numbers are stored low byte first, and a put past the
 * end throws std::out_of_range instead of growing the buffer.
 */
#include "testing/upload_files.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace boardload::testing {

// A name no one else has taken: create_directory says whether it made the folder.
std::filesystem::path freshTempFolder(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(names()));
        // Only a folder that already exists leads to another try; other failures throw
        // filesystem_error.
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::TempFolder() : folder(freshTempFolder("tq-loader-")) {}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

std::string TempFolder::write(const std::string& name, const Bytes& bytes) const {
    std::string path = pathOf(name);
    // Binary mode keeps Windows from writing 0A as 0D 0A.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

void putU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void putU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    putU16(bytes, offset, static_cast<std::uint16_t>(value));
    putU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void putText(Bytes& bytes, std::size_t offset, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(text[i]);
    }
}

Bytes firmwareImage(const std::string& version, std::size_t size, bool soundChecksum) {
    Bytes image = plainData(size);
    putText(image, 0, "RD");
    putText(image, 22, "TQFIRMWARE");
    // The version has bytes 32 to 37; a longer text would run into the correction word, which the
    // seal overwrites.
    putText(image, 32, version);
    sealFirmware(image);
    if (!soundChecksum) {
        // Done after the seal, which would otherwise absorb the change and make the sum 0 again.
        ++image[38];
    }
    return image;
}

void sealFirmware(Bytes& image) {
    // The old correction must be zeroed first or it would count towards its own replacement. A sum
    // of 0x1234 gives 0xEDCC, and a sum of 0 gives 0x10000, cut to 0. An odd last byte is not
    // summed.
    putU16(image, 38, 0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < image.size(); i += 2) {
        sum = static_cast<std::uint16_t>(sum + (image[i] | image[i + 1] << 8));
    }
    putU16(image, 38, static_cast<std::uint16_t>(0x10000 - sum));
}

Bytes presetFile() {
    Bytes preset(116, 0);
    putU32(preset, 0, 0x0001F6B9);
    for (std::size_t record = 1; record < 27; ++record) {
        putU32(preset, 4 * record, static_cast<std::uint32_t>(0x0040F600 | record));
    }
    putU32(preset, 108, 0xEEEEFFFF);
    putU32(preset, 112, 0xFFFFFFFF);
    return preset;
}

Bytes bankFile(std::uint32_t destination, const std::string& formatTag) {
    Bytes bank(1024, 0);
    putText(bank, 0, "Bank");
    putU32(bank, 4, destination);
    putText(bank, 146, formatTag);
    return bank;
}

Bytes bankSelectingBank9Program3() {
    Bytes bank = bankFile(0, "0033");
    // With 16 here the marker goes to 462 + 32 = 494. Pointers count 16-bit words: 401 means
    // offset 802 and 400 means offset 800.
    putU16(bank, 464, 16);
    putU16(bank, 462 + 2 * 16, 0xFFFF);
    for (std::size_t i = 0; i < 128; ++i) {
        putU16(bank, 498 + 2 * i, 401);
    }
    putU16(bank, 498 + 2 * 3, 400); // program 3 ...
    putU16(bank, 800, 9);           // ... is in bank 9
    putU16(bank, 802, 0xFFFF);
    return bank;
}

void putProgramTable(Bytes& file, std::size_t base,
                     const std::vector<std::pair<unsigned, std::uint16_t>>& programs,
                     std::uint16_t fallbackProgram, std::uint16_t fallbackBank) {
    file.resize(4096, 0);
    putU16(file, 464, 0);      // N: the marker sits at 462
    putU16(file, 462, 0xFFFF); // the program table is to be searched
    for (unsigned i = 0; i < 128; ++i) {
        putU16(file, base + 2 * i, 1000); // every program points at word 1000 ...
    }
    putU16(file, 2000, 0xFFFF); // ... which marks a skipped program
    for (auto [program, word] : programs) {
        // Each listed program gets its own word, clear of the shared one at 1000: program 5 points
        // at word 1105, so its value goes to offset 2210. This must follow the default loop, which
        // would overwrite the pointer.
        auto pointer = static_cast<std::uint16_t>(1100 + program);
        putU16(file, base + 2 * program, pointer);
        putU16(file, 2 * std::size_t{pointer}, word);
    }
    putU16(file, base + 256, fallbackProgram);
    putU16(file, base + 258, fallbackBank);
}

Bytes bankWithPrograms(const std::string& formatTag, std::size_t base,
                       const std::vector<std::pair<unsigned, std::uint16_t>>& programs,
                       std::uint16_t fallbackProgram, std::uint16_t fallbackBank) {
    Bytes bank = bankFile(0, formatTag);
    putProgramTable(bank, base, programs, fallbackProgram, fallbackBank);
    return bank;
}

Bytes plainData(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Gives 1, 8, 15 and so on, wrapping from 253 to 4; the pattern repeats after 256 bytes.
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return data;
}

} // namespace boardload::testing
