#include "win32/common/file_dialog.h"

#include "win32/common/utf16.h"

#include <commdlg.h>

namespace tonquill::win32 {

namespace {

// The dialog's filter: description and patterns as pairs of texts ended by an empty one, each
// text ended by a zero.
std::wstring filterText(const std::vector<boardload::FileFilter>& filters) {
    std::wstring text;
    for (const boardload::FileFilter& filter : filters) {
        text += toUtf16(filter.description);
        text += L'\0';
        std::string patterns;
        for (const std::string& pattern : filter.patterns) {
            patterns += (patterns.empty() ? "" : ";") + pattern;
        }
        text += toUtf16(patterns);
        text += L'\0';
    }
    text += L'\0';
    return text;
}

} // namespace

std::optional<std::string> runFileDialog(HWND owner, const FileDialogOptions& options) {
    // Room for a long path; a longer choice fails the dialog rather than being cut.
    std::wstring name(32768, L'\0');
    const std::wstring initial = toUtf16(options.initialName);
    initial.copy(name.data(), name.size() - 1);
    const std::wstring filter = filterText(options.filters);
    const std::wstring extension = toUtf16(options.defaultExtension);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = options.filters.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (options.promptOverwrite) {
        dialog.Flags |= OFN_OVERWRITEPROMPT;
    }
    if (options.pathMustExist) {
        dialog.Flags |= OFN_PATHMUSTEXIST;
    }
    if (options.resizable) {
        dialog.Flags |= OFN_ENABLESIZING;
    }
    if (!options.save) {
        dialog.Flags |= OFN_FILEMUSTEXIST;
    }
    const BOOL chosen = options.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) {
        return std::nullopt;
    }
    return toUtf8(name.c_str());
}

} // namespace tonquill::win32
