/*
 * Turns a preset into its file bytes and applies such bytes to whatever implements PresetControls.
 * Writing builds the whole array with presetFileBytes() and then hands it to
 * saving::replaceFile(). Reading a file fetches at most ReadableSize bytes and passes them to
 * readPresetBytes(), which classifies each record with recordKind() and applies it through the
 * controls' setters. The result carries both the outcome and the place and reason of the stop.
 */
#include "presetedit/preset_file.h"

#include "saving/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

namespace presetedit {
namespace {

// The tag is the second byte of a record on disk and so the high byte of its first word:
// parameter(185, 1) makes the word 0xF6B9, written as B9 F6 01 00.
constexpr std::uint8_t RecordTag = 0xF6;
constexpr std::uint16_t HeaderNumber = 185;
constexpr std::uint16_t HeaderValue = 1;
constexpr std::uint16_t MarkWord = 0xFFFF;
constexpr std::uint16_t SeparatorValue = 0xEEEE;
constexpr std::uint16_t EndValue = 0xFFFF;
constexpr auto RecordLimit = static_cast<std::size_t>(PresetRecordLimit);
// The reader looks at no more than this.
constexpr std::size_t ReadableSize = RecordLimit * PresetRecordSize;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class RecordWriter {
public:
    explicit RecordWriter(PresetFileBytes& out) : bytes(out) {}

    // Low byte first whatever the machine's byte order, matching word(). `next` is not checked
    // against the array, so a caller must write no more than PresetFileSize bytes.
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

enum class RecordMeaning { Parameter, Skipped, Separator, End, Foreign };
struct RecordKind {
    RecordMeaning meaning;
    const PresetParam* param = nullptr; // set for Parameter only
};

RecordKind recordKind(const std::uint8_t* record) {
    // Tagged records are settled first; the separator and end records have 0xFF in this byte, so
    // they cannot be taken for a parameter. A first word of FF FF with another second word is
    // foreign.
    if (record[1] == RecordTag) {
        const NumberLookup lookup = lookupNumber(record[0]);
        switch (lookup.meaning) {
        case NumberMeaning::Parameter:
            return {RecordMeaning::Parameter, lookup.param};
        case NumberMeaning::KnownWithoutControl:
            return {RecordMeaning::Skipped};
        case NumberMeaning::Foreign:
            return {RecordMeaning::Foreign};
        }
    }
    const std::uint16_t word0 = word(record);
    const std::uint16_t word1 = word(record + 2);
    if (word0 == MarkWord && word1 == SeparatorValue) {
        return {RecordMeaning::Separator};
    }
    return {word0 == MarkWord && word1 == EndValue ? RecordMeaning::End : RecordMeaning::Foreign};
}

// Why the reader would stop at the first record; nothing when it would take that record.
std::optional<ReadStop> firstRecordStop(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < PresetRecordSize) {
        return ReadStop::EndOfFile;
    }
    switch (recordKind(bytes.data()).meaning) {
    case RecordMeaning::End:
        return ReadStop::EndRecord;
    case RecordMeaning::Foreign:
        return ReadStop::ForeignRecord;
    // A separator may come first: the load then goes ahead with every parameter after it excluded.
    default:
        return std::nullopt;
    }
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
        // Each parameter matches exactly one of the two passes, so the count never varies: header,
        // 26 parameters, separator and end make 29 records. With nothing included, the separator
        // directly follows the header, at offset 4.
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
    // Built in full before the file is touched.
    const PresetFileBytes bytes = presetFileBytes(controls);
    const saving::SaveResult saved = saving::replaceFile(path, bytes);
    if (saved.ok()) {
        return {};
    }
    return failure(saved.failure == saving::SaveFailure::Create ? PresetFileStatus::OpenFailed
                                                                : PresetFileStatus::WriteFailed,
                   saved.errorNumber);
}

PresetFileResult readPresetBytes(std::span<const std::uint8_t> bytes, PresetControls& controls) {
    PresetFileResult result;
    // Found before anything is cleared: a file without a single record leaves the preset alone.
    if (const std::optional<ReadStop> stop = firstRecordStop(bytes)) {
        result.status = PresetFileStatus::NoRecord;
        result.stop = *stop;
        return result;
    }
    // A parameter without a record in the file therefore ends up excluded but keeps the value it
    // had.
    for (const PresetParam& param : presetParams()) {
        controls.setIncluded(param, false);
    }

    bool including = true;
    for (std::size_t records = 0; records < RecordLimit; ++records) {
        result.stopOffset = records * PresetRecordSize;
        // The subtraction cannot wrap: firstRecordStop() saw at least one whole record, and each
        // further round follows a whole one. Ten bytes give records at 0 and 4, then a stop at
        // offset 8 with two bytes left over and recordsTaken at 2.
        if (bytes.size() - result.stopOffset < PresetRecordSize) {
            result.stop = ReadStop::EndOfFile;
            return result;
        }
        const std::uint8_t* record = bytes.data() + result.stopOffset;
        const RecordKind kind = recordKind(record);
        switch (kind.meaning) {
        case RecordMeaning::Parameter:
            // When a number occurs twice, the later record wins for both the flag and the value.
            controls.setIncluded(*kind.param, including);
            controls.setValue(*kind.param, decodeValue(*kind.param, word(record + 2)));
            break;
        case RecordMeaning::Skipped:
            break;
        case RecordMeaning::Separator:
            including = false;
            break;
        case RecordMeaning::End:
            result.stop = ReadStop::EndRecord;
            return result;
        case RecordMeaning::Foreign:
            result.stop = ReadStop::ForeignRecord;
            return result;
        }
        // Reached by accepted records only; the end and foreign cases return before it.
        ++result.recordsTaken;
    }
    // 100 records of 4 bytes: offset 400, also when the data ends exactly there.
    result.stopOffset = ReadableSize;
    result.stop = ReadStop::RecordLimit;
    return result;
}

PresetFileResult readPresetFile(const std::string& path, PresetControls& controls) {
    // Cleared so that a failure that sets no errno reports 0 and not a leftover number.
    errno = 0;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return failure(PresetFileStatus::OpenFailed, errno);
    }
    std::array<std::uint8_t, ReadableSize> bytes{};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    const bool readFailed = std::ferror(file.get()) != 0;
    // Copied at once, since the setters called while the records are applied may change errno.
    const int readError = errno;
    PresetFileResult result = readPresetBytes(std::span(bytes.data(), got), controls);
    // The records before the failing read stay applied.
    if (readFailed && result.stop == ReadStop::EndOfFile) {
        result.status = PresetFileStatus::ReadFailed;
        result.errorNumber = readError;
        result.stop = ReadStop::Error;
    }
    return result;
}

} // namespace presetedit
