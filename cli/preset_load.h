#pragma once
// Reading a preset file on the command line: the editor's own reader, and a one-line message on
// standard error when the file cannot be read, holds no preset, or reading ends before the file's
// end record.

#include "presetedit/preset_state.h"

#include <string>

namespace tonquill {

// A file that holds no preset, the number a board command gives a file its checks refuse.
constexpr int ExitNotPresetFile = 4;

// Reads path into state as the editor's Load does; returns ExitOk, ExitFileError, or
// ExitNotPresetFile when the reader takes no record from it (state is then unchanged).
int loadPreset(const std::string& path, presetedit::PresetState& state);

// "PATH: WHAT: REASON", the one-line message for a file that could not be opened, read or
// written; reportFileError prints it on stderr.
std::string fileErrorText(const std::string& path, const char* what, int errorNumber);
void reportFileError(const std::string& path, const char* what, int errorNumber);

} // namespace tonquill
