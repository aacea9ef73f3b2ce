#pragma once
// The preset file (*.TQP): a flat run of 4-byte records, header B9 F6 01 00, the included
// parameters, separator FF FF EE EE, the excluded parameters, end FF FF FF FF; 116 bytes.
// One reader and one writer, over whatever holds the preset: the editor window or a PresetState.

#include "presetedit/preset_params.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

// The 116 bytes that writePresetFile writes for the given state.
PresetFileBytes presetFileBytes(const PresetControls& controls);

enum class PresetFileStatus {
    Ok,
    OpenFailed,  // nothing was read or written
    ReadFailed,  // the records before the failure stay applied
    WriteFailed, // the file may hold part of the preset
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
    // The first record is the header record (B9 F6, its value unexamined), as the loader knows a
    // preset file. The editor reads a file without it all the same.
    bool headerRecord = false;

    bool ok() const { return status == PresetFileStatus::Ok; }
};

// Writes the current values and include flags; the editor and the command line tell the user when
// it fails. A longer existing file is cut to the 116 bytes written, because the loader would send
// a stale tail to the board.
PresetFileResult writePresetFile(const std::string& path, const PresetControls& controls);

// What the editor shows when a file that opened cannot be read.
inline constexpr char ReadFailedText[] = "Read Failed.";

// Reads records into the controls as the editor's Load does: every include flag is cleared first
// (once the file is open), then records apply one by one until a stop rule ends the load.
PresetFileResult readPresetFile(const std::string& path, PresetControls& controls);

} // namespace presetedit
