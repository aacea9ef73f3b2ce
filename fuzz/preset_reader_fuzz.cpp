// The preset reader on arbitrary bytes: it must stop by one of its rules, leave every control
// within its range, read the bytes in memory as it reads the file, and what it read must survive
// a write and a second read unchanged.

#include "fuzz/invariant.h"
#include "fuzz/memory_file.h"
#include "presetedit/preset_file.h"
#include "presetedit/preset_state.h"

using namespace presetedit;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile input;
    static fuzz::MemoryFile written;
    input.assign(data, size);

    PresetState state;
    const PresetFileResult read = readPresetFile(input.path(), state);
    require((read.ok() || read.status == PresetFileStatus::NoRecord) &&
            read.stop != ReadStop::Error && read.stopOffset <= size &&
            read.stopOffset % PresetRecordSize == 0);
    // Nothing is taken exactly when the reader ends at the first record; a header is taken.
    require(read.tookRecords() == (read.status == PresetFileStatus::Ok));
    require(read.ok() == (read.stopOffset > 0));
    if (size >= PresetRecordSize && data[0] == 0xB9 && data[1] == 0xF6) {
        require(read.ok());
    }
    for (const PresetParam& param : presetParams()) {
        const int value = state.value(param);
        require(value >= minValue(param) && value <= maxValue(param));
    }
    // The same bytes in memory read as the file reads.
    PresetState fromBytes;
    const PresetFileResult bytesRead = readPresetBytes(std::span(data, size), fromBytes);
    require(bytesRead.status == read.status && bytesRead.stop == read.stop &&
            bytesRead.stopOffset == read.stopOffset && fromBytes == state);

    const PresetFileBytes bytes = presetFileBytes(state);
    written.assign(bytes.data(), bytes.size());
    PresetState again;
    const PresetFileResult reread = readPresetFile(written.path(), again);
    require(reread.ok() && reread.stop == ReadStop::EndRecord && reread.recordsTaken == 28 &&
            again == state);
    return 0;
}
