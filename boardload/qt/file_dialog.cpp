/*
 * Runs the open or save dialog for a request and turns the loader's filter string into Qt name
 * filters. runFileDialog passes the string to nameFilters, which has anyCasePattern rewrite each
 * pattern.
 */
#include "boardload/qt/file_dialog.h"

#include <QFileDialog>

namespace boardload::qt {

// Each letter becomes a set of its two cases, so "*.hex" turns into "*.[Hh][Ee][Xx]". Characters
// whose cases are equal, such as digits, dots and stars, are copied.
QString anyCasePattern(const QString& pattern) {
    if (pattern == QLatin1String("*.*")) {
        return QStringLiteral("*");
    }
    QString result;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower == upper) {
            result += c;
        } else {
            result += QLatin1Char('[') + upper + lower + QLatin1Char(']');
        }
    }
    return result;
}

QStringList nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList result;
    // Steps through pairs; a last part without a partner is dropped. "A|*.a|B|*.b||" splits into
    // A, *.a, B, *.b and two empty parts, so the loop ends at the empty description at index 4.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty()) {
            break; // the "||" that ends the list
        }
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns += anyCasePattern(pattern.trimmed());
        }
        // The dialog hides the parenthesised patterns and shows the description as written.
        result +=
            description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

std::optional<std::string> runFileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
    // Qt's own dialog, so that the any-case patterns are honoured whatever the desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(request.resizable);
    const QStringList filters = nameFilters(request.filter);
    // Without a usable pair the dialog keeps its own default filter.
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.empty()) {
        // Qt adds this suffix to a typed name that has none.
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    }
    if (!request.initialName.empty()) {
        dialog.selectFile(QString::fromStdString(request.initialName));
    }
    // Cancelling and an empty selection give the same result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

} // namespace boardload::qt
