#pragma once
// The system's open and save dialogs (GetOpenFileNameW, GetSaveFileNameW) over the cores'
// filters, owned by a window; names in and out in UTF-8.

#include "boardload/file_filter.h"

#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace tonquill::win32 {

struct FileDialogOptions {
    bool save = false;
    std::vector<boardload::FileFilter> filters;
    // Added to a name typed without one; empty: none.
    std::string defaultExtension;
    std::string initialName;
    bool promptOverwrite = false;
    bool pathMustExist = false;
    bool resizable = true;
};

// The chosen file's full path; none when the user cancelled or the dialog could not be shown.
std::optional<std::string> runFileDialog(HWND owner, const FileDialogOptions& options);

} // namespace tonquill::win32
