#include "cli/preset_load.h"

#include "cli/subcommand.h"

#include <cstdio>
#include <cstring>

namespace tonquill {

using presetedit::PresetFileStatus;
using presetedit::ReadStop;

std::string fileErrorText(const std::string& path, const char* what, int errorNumber) {
    // Error number 0 means that no reason is known; strerror(0) would give a text that sounds like
    // success.
    return path + ": " + what + ": " +
           (errorNumber != 0 ? std::strerror(errorNumber) : "unknown error");
}

void reportFileError(const std::string& path, const char* what, int errorNumber) {
    std::fprintf(stderr, "tonquill: %s\n", fileErrorText(path, what, errorNumber).c_str());
}

int loadPreset(const std::string& path, presetedit::PresetState& state) {
    const presetedit::PresetFileResult result = presetedit::readPresetFile(path, state);
    switch (result.status) {
    case PresetFileStatus::OpenFailed:
        reportFileError(path, "cannot open", result.errorNumber);
        return ExitFileError;
    case PresetFileStatus::ReadFailed:
    case PresetFileStatus::WriteFailed:
        reportFileError(path, "cannot read", result.errorNumber);
        return ExitFileError;
    case PresetFileStatus::NoRecord:
        // The editor keeps what it had and says only "Read Failed."; a script learns why.
        std::fprintf(stderr,
                     "tonquill: %s: not a preset file: its first record is no preset record\n",
                     path.c_str());
        return ExitNotPresetFile;
    case PresetFileStatus::Ok:
        break;
    }
    // The editor takes such files silently; here the user learns why values may be missing.
    switch (result.stop) {
    case ReadStop::ForeignRecord:
        std::fprintf(stderr,
                     "tonquill: %s: warning: reading stopped at byte %zu, a record that is no "
                     "preset record\n",
                     path.c_str(), result.stopOffset);
        break;
    case ReadStop::EndOfFile:
        std::fprintf(stderr,
                     "tonquill: %s: warning: no end record; the whole records end at byte %zu\n",
                     path.c_str(), result.stopOffset);
        break;
    case ReadStop::RecordLimit:
        std::fprintf(stderr, "tonquill: %s: warning: reading stopped after %d records\n",
                     path.c_str(), presetedit::PresetRecordLimit);
        break;
    case ReadStop::EndRecord:
    case ReadStop::Error:
        break;
    }
    return ExitOk;
}

} // namespace tonquill
