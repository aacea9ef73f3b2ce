#pragma once
// The open and save file dialogs. Filters come as the loader writes them, "description|patterns"
// pairs ended by "||"; on systems whose file names are case-sensitive the patterns still match
// in any letter case, as they do where the files were named.

#include "boardload/dialog.h"

#include <QStringList>
#include <optional>
#include <string>

class QWidget;

namespace boardload::qt {

// One Qt name filter per pair; the description is shown, the patterns match in any case and
// "*.*" matches names without a dot too.
QStringList nameFilters(const std::string& filter);

// A pattern that matches what `pattern` matches, in any letter case.
QString anyCasePattern(const QString& pattern);

// The modal file dialog, owned by `owner`; the chosen full path, or nothing on Cancel.
std::optional<std::string> runFileDialog(QWidget* owner, const FileDialogRequest& request);

} // namespace boardload::qt
