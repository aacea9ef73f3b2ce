// The page's preset library: what it asks the preset core, so that the page decides nothing of
// the file format itself. Whether bytes are a preset is the editor's reader's word: a file it
// takes records from is one the editor's Load would show.

#include "presetedit/preset_file.h"
#include "presetedit/preset_state.h"

#include <algorithm>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <span>
#include <vector>

extern "C" {

// Room for a file's bytes, which tq_library_is_preset then reads.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tq_library_buffer(int size) {
    static std::vector<std::uint8_t> buffer;
    buffer.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
    return buffer.data();
}

// 1 when the editor's reader takes the bytes for a preset, 0 when it would say "Read Failed.".
EMSCRIPTEN_KEEPALIVE int tq_library_is_preset(const std::uint8_t* bytes, int size) {
    presetedit::PresetState state;
    const presetedit::PresetFileResult result = presetedit::readPresetBytes(
        std::span(bytes, static_cast<std::size_t>(std::max(size, 0))), state);
    return result.readFailed() ? 0 : 1;
}

// How many bytes the editor's preset file holds (tq_editor_file_bytes gives them).
EMSCRIPTEN_KEEPALIVE int tq_library_preset_size() {
    return static_cast<int>(presetedit::PresetFileSize);
}

// How many of a file's first bytes the reader looks at, and so tq_library_is_preset needs.
EMSCRIPTEN_KEEPALIVE int tq_library_readable_size() {
    return presetedit::PresetRecordLimit * static_cast<int>(presetedit::PresetRecordSize);
}

} // extern "C"
