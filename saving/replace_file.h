#pragma once
// Saving a file whole or not at all. The new contents go to a temporary file beside the target
// (same folder, a name of its own, made only where no file is), which takes the target's place
// only once every byte is written and on the disk. On any failure the old file stays as it was
// and no temporary file is left behind. The preset editor, `tonquill preset write` and the
// simulated board's memory image all save this way.

#include <cstdint>
#include <span>
#include <string>

namespace saving {

// The step a save failed at.
enum class SaveFailure {
    None,
    Create,  // no file could be made beside the target: no such folder, no permission
    Write,   // the bytes could not all be written and put on the disk: a full disk
    Replace, // the written file could not take the target's place: a folder of that name
};

struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    int errorNumber = 0; // errno of the failing call

    bool ok() const { return failure == SaveFailure::None; }
};

// Makes the file at path hold these bytes and nothing else. A file that was there keeps its
// permissions; a symbolic link stays and its file is replaced.
SaveResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace saving
