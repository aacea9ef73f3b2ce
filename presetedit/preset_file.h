#pragma once
// The preset file (*.TQP): a flat run of 4-byte records, header B9 F6 01 00, the included
// parameters, separator FF FF EE EE, the excluded parameters, end FF FF FF FF; 116 bytes.
// One reader and one writer, over whatever holds the preset: the editor window or a PresetState.
// Both work on bytes, so that a face without files (a web page) loads and offers the very bytes a
// file holds; the forms that take a path read and write those bytes.

#include "presetedit/preset_params.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace presetedit {

// What the reader and writer need of the preset's holder: per parameter its control value
// (as preset_params.h defines it) and its include flag.
class PresetControls {
public:
    virtual ~PresetControls() = default;
    virtual int value(const PresetParam& param) const = 0;
    virtual void setValue(const PresetParam& param, int value) = 0;
    virtual bool isIncluded(const PresetParam& param) const = 0;
    virtual void setIncluded(const PresetParam& param, bool included) = 0;
};

constexpr std::size_t PresetRecordSize = 4;
constexpr std::size_t PresetFileSize = 29 * PresetRecordSize;
// The reader gives up after this many records; a written file has 29.
constexpr int PresetRecordLimit = 100;

using PresetFileBytes = std::array<std::uint8_t, PresetFileSize>;

// The 116 bytes of the preset file for the given state.
PresetFileBytes presetFileBytes(const PresetControls& controls);

enum class PresetFileStatus {
    Ok,
    OpenFailed,  // nothing was read or written
    ReadFailed,  // the records before the failure stay applied
    WriteFailed, // the file that was there stays as it was
    NoRecord,    // the reader took no record from it, so it holds no preset: nothing changed
};

// Why the reader stopped reading records.
enum class ReadStop {
    EndRecord,     // FF FF FF FF
    ForeignRecord, // any other record the reader does not accept
    EndOfFile,     // no more whole records
    RecordLimit,   // the 100th record was applied
    Error,         // the file could not be opened or read
};

struct PresetFileResult {
    PresetFileStatus status = PresetFileStatus::Ok;
    int errorNumber = 0; // errno of the failing call
    // Reading only:
    ReadStop stop = ReadStop::Error;
    std::size_t stopOffset = 0; // byte offset of the record that stopped the reader
    // The records the reader accepted (parameters, the numbers it skips, separators); the header
    // record is one of them but not needed.
    std::size_t recordsTaken = 0;

    bool ok() const { return status == PresetFileStatus::Ok; }
    // A load that took no record changed nothing, and says so; any other load shows its file.
    bool tookRecords() const { return recordsTaken > 0; }
    // What the editor says "Read Failed." for: a read that failed, or a file that gave nothing.
    bool readFailed() const { return !tookRecords() || status == PresetFileStatus::ReadFailed; }
};

// Saves presetFileBytes as the file's whole contents, or fails and leaves the file that was there
// as it was; the editor and the command line tell the user when it fails. OpenFailed: no file
// could be made there.
PresetFileResult writePresetFile(const std::string& path, const PresetControls& controls);

// What the editor shows when a file that opened cannot be read.
inline constexpr char ReadFailedText[] = "Read Failed.";

// Reads records into the controls as the editor's Load does: every include flag is cleared first,
// then records apply one by one until a stop rule ends the load. Nothing behind the
// PresetRecordLimit-th record is looked at. Bytes whose first record the reader would not take
// (none at all, another tag, a number outside the table, the end record) are no preset: the
// status is NoRecord and the controls stay as they were; otherwise it is Ok.
PresetFileResult readPresetBytes(std::span<const std::uint8_t> bytes, PresetControls& controls);

// readPresetBytes over the file's bytes, once the file is open. A read that fails ends the load
// where the bytes read before it ran out; when none were, nothing changed.
PresetFileResult readPresetFile(const std::string& path, PresetControls& controls);

} // namespace presetedit
