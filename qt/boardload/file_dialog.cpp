/*
 * Runs a Qt file dialog set up from a request and returns the chosen path. The request's filter
 * string is first parsed and rebuilt by nameFilters() in the form Qt expects, with patterns that
 * match in any case.
 */
#include "qt/boardload/file_dialog.h"

#include "boardload/file_filter.h"

#include <QFileDialog>

namespace boardload::qt {

// Each entry becomes one line of the form "description (pattern pattern)": an entry "Images" with
// two patterns gives "Images (first second)", in the order parsed.
QStringList nameFilters(const std::string& filter) {
    QStringList result;
    for (const FileFilter& entry : parseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : entry.patterns) {
            patterns += QString::fromStdString(anyCasePattern(pattern));
        }
        // The dialog hides the parenthesised patterns and shows the description as written.
        result += QString::fromStdString(entry.description) + QStringLiteral(" (") +
                  patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

std::optional<std::string> runFileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The option is the negative of the request's flag, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
    // Qt's own dialog, so that the any-case patterns are honoured whatever the desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(request.resizable);
    const QStringList filters = nameFilters(request.filter);
    // With no filter entries, Qt's own default filter stays in place.
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.empty()) {
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    }
    if (!request.initialName.empty()) {
        dialog.selectFile(QString::fromStdString(request.initialName));
    }
    // Cancelling gives no value rather than an empty path, so callers can tell it apart from a
    // choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

} // namespace boardload::qt
