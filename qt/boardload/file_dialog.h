#pragma once
// The open and save file dialogs, with the loader's filters as Qt's name filters.

#include "boardload/dialog.h"

#include <QStringList>
#include <optional>
#include <string>

class QWidget;

namespace boardload::qt {

// One Qt name filter per pair of the filter text: the description is shown, the patterns match
// in any case.
QStringList nameFilters(const std::string& filter);

// The modal file dialog, owned by `owner`; the chosen full path, or nothing on Cancel.
std::optional<std::string> runFileDialog(QWidget* owner, const FileDialogRequest& request);

} // namespace boardload::qt
