#include "presetedit/preset_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace presetedit {
namespace {

constexpr std::uint8_t RecordTag = 0xF6;
constexpr std::uint16_t HeaderNumber = 185;
constexpr std::uint16_t HeaderValue = 1;
constexpr std::uint16_t MarkWord = 0xFFFF;
constexpr std::uint16_t SeparatorValue = 0xEEEE;
constexpr std::uint16_t EndValue = 0xFFFF;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class RecordWriter {
public:
    explicit RecordWriter(PresetFileBytes& out) : bytes(out) {}

    void words(std::uint16_t word0, std::uint16_t word1) {
        for (std::uint16_t word : {word0, word1}) {
            bytes[next++] = static_cast<std::uint8_t>(word & 0xFF);
            bytes[next++] = static_cast<std::uint8_t>(word >> 8);
        }
    }
    void parameter(std::uint8_t number, std::uint16_t value) {
        words(static_cast<std::uint16_t>(RecordTag << 8 | number), value);
    }

private:
    PresetFileBytes& bytes;
    std::size_t next = 0;
};

std::uint16_t word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

PresetFileResult failure(PresetFileStatus status, int errorNumber) {
    PresetFileResult result;
    result.status = status;
    result.errorNumber = errorNumber;
    return result;
}

} // namespace

PresetFileBytes presetFileBytes(const PresetControls& controls) {
    PresetFileBytes bytes{};
    RecordWriter out(bytes);
    out.parameter(HeaderNumber, HeaderValue);
    // The include flag travels as nothing but a record's side of the separator.
    for (bool includedPass : {true, false}) {
        for (const PresetParam& param : presetParams()) {
            if (controls.isIncluded(param) == includedPass) {
                out.parameter(param.number, encodeValue(param, controls.value(param)));
            }
        }
        if (includedPass) {
            out.words(MarkWord, SeparatorValue);
        }
    }
    out.words(MarkWord, EndValue);
    return bytes;
}

PresetFileResult writePresetFile(const std::string& path, const PresetControls& controls) {
    const PresetFileBytes bytes = presetFileBytes(controls);
    errno = 0;
    // "wb" truncates, so what was behind byte 116 of an older, longer file is gone.
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return failure(PresetFileStatus::OpenFailed, errno);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes; a full disk often shows only here.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        return failure(PresetFileStatus::WriteFailed, errno);
    }
    return {};
}

PresetFileResult readPresetFile(const std::string& path, PresetControls& controls) {
    errno = 0;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return failure(PresetFileStatus::OpenFailed, errno);
    }
    for (const PresetParam& param : presetParams()) {
        controls.setIncluded(param, false);
    }

    PresetFileResult result;
    bool including = true;
    for (int records = 0; records < PresetRecordLimit; ++records) {
        result.stopOffset = static_cast<std::size_t>(records) * PresetRecordSize;
        std::uint8_t record[PresetRecordSize];
        const std::size_t got = std::fread(record, 1, sizeof record, file.get());
        if (std::ferror(file.get())) {
            result.status = PresetFileStatus::ReadFailed;
            result.errorNumber = errno;
            return result;
        }
        if (got < sizeof record) {
            result.stop = ReadStop::EndOfFile;
            return result;
        }
        const std::uint16_t word0 = word(record);
        const std::uint16_t word1 = word(record + 2);
        if (records == 0) {
            result.headerRecord = record[0] == HeaderNumber && record[1] == RecordTag;
        }
        if (record[1] == RecordTag) {
            const NumberLookup lookup = lookupNumber(record[0]);
            if (lookup.meaning == NumberMeaning::Foreign) {
                result.stop = ReadStop::ForeignRecord;
                return result;
            }
            if (lookup.meaning == NumberMeaning::Parameter) {
                controls.setIncluded(*lookup.param, including);
                controls.setValue(*lookup.param, decodeValue(*lookup.param, word1));
            }
        } else if (word0 == MarkWord && word1 == SeparatorValue) {
            including = false;
        } else {
            result.stop = word0 == MarkWord && word1 == EndValue ? ReadStop::EndRecord
                                                                 : ReadStop::ForeignRecord;
            return result;
        }
    }
    result.stopOffset = static_cast<std::size_t>(PresetRecordLimit) * PresetRecordSize;
    result.stop = ReadStop::RecordLimit;
    return result;
}

} // namespace presetedit
