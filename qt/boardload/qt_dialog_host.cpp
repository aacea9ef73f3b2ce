#include "qt/boardload/qt_dialog_host.h"

#include "boardload/dialog_layout.h"
#include "qt/boardload/file_dialog.h"
#include "qt/boardload/message_box.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <string>
#include <vector>

namespace boardload::qt {

namespace {

void redrawList(QComboBox& combo, const std::vector<std::string>& entries, int selection) {
    bool same = combo.count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < combo.count(); ++i) {
        same = combo.itemData(i).toString().toStdString() == entries[static_cast<std::size_t>(i)];
    }
    if (!same) {
        combo.clear();
        for (const std::string& entry : entries) {
            const QString text = QString::fromStdString(entry);
            // An entry shows on one line; the list keeps the text as it was given.
            QString shown = text;
            shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
            combo.addItem(shown, text);
        }
    }
    combo.setCurrentIndex(selection);
}

void redrawMark(QAbstractButton& button, bool checked) {
    // An exclusive group never lets its checked button go by itself; the model may take the
    // mark from the whole group.
    QButtonGroup* group = button.group();
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !checked) {
        group->setExclusive(false);
    }
    button.setChecked(checked);
    if (exclusive && !checked) {
        group->setExclusive(true);
    }
}

void redrawBar(QProgressBar& bar, const ProgressBarState& state, FramePace& pace) {
    if (bar.minimum() != state.low || bar.maximum() != state.high) {
        // A position still to be shown belongs to the old range; the new range empties the bar
        // of a position outside it.
        pace.showAll();
        bar.setRange(state.low, state.high);
    }
    if (state.position >= state.low) {
        pace.setValue(bar, state.position);
    }
}

} // namespace

QtDialogHost::QtDialogHost(Dialog& hostedDialog, QWidget* owner, Wakeup* cancelWakeup)
    : cancelTo(cancelWakeup), input(*this, cancelWakeup) {
    // The window's radio groups are the model's.
    load(hostedDialog);
    dialogWindow = std::make_unique<DialogWindow>(windowTemplate(hostedDialog.templateId()), *this,
                                                  input, owner);
    for (const ControlTemplate& control : windowTemplate(hostedDialog.templateId()).controls) {
        if (control.id != IdNone) {
            controlChanged(control.id);
        }
    }
}

QtDialogHost::~QtDialogHost() = default;

void QtDialogHost::initialise() {
    start();
}

int QtDialogHost::run() {
    initialise();
    if (endedWith) {
        return *endedWith; // ended by its own initialisation
    }
    const int result = dialogWindow->exec();
    return result == IdOk ? IdOk : IdCancel;
}

void QtDialogHost::controlChanged(int id) {
    QWidget* widget = dialogWindow->control(id);
    if (widget == nullptr) {
        return;
    }
    const ControlStates& model = controls();
    widget->setEnabled(model.isControlEnabled(id));
    widget->setVisible(model.isControlShown(id));
    const QString text = QString::fromStdString(model.controlText(id));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        pace.setText(*label, text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Setting the text the user has just typed would move the cursor.
        if (edit->text() != text) {
            edit->setText(text);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
        redrawMark(*button, model.isChecked(id));
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        redrawList(*combo, model.comboItems(id), model.comboSelection(id));
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        redrawBar(*bar, model.progressBar(id), pace);
    }
}

void QtDialogHost::focusControl(int id) {
    QWidget* widget = dialogWindow->control(id);
    if (widget == nullptr) {
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
    // As in any dialog, an edit that the focus comes to has its text selected: after a rejected
    // value, what the user types next replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
    }
}

void QtDialogHost::focusDialog() {
    if (QWidget* focused = dialogWindow->focusWidget()) {
        focused->clearFocus();
    }
    dialogWindow->setFocus(Qt::OtherFocusReason);
}

MessageResult QtDialogHost::messageBox(const std::string& text, const std::string& caption,
                                       MessageButtons buttons, MessageIcon icon) {
    // The window behind the box shows what led to it.
    pace.showAll();
    return runMessageBox(dialogWindow.get(), text, caption, buttons, icon);
}

std::optional<std::string> QtDialogHost::fileDialog(const FileDialogRequest& request) {
    return runFileDialog(dialogWindow.get(), request);
}

int QtDialogHost::runModal(Dialog& nested) {
    QtDialogHost nestedHost(nested, dialogWindow.get(), cancelTo);
    return nestedHost.run();
}

void QtDialogHost::endDialog(int result) {
    endedWith = result;
    dialogWindow->done(result);
}

PendingMessage QtDialogHost::takeOneMessage() {
    return input.takeOneMessage();
}

void QtDialogHost::acceptDroppedFiles(bool accept) {
    TemplateHost::acceptDroppedFiles(accept);
    dialogWindow->setAcceptDrops(accept);
}

void QtDialogHost::phaseChanged(UpdatePhase phase) {
    input.phaseChanged(phase);
    pace.deferChanges(phase != UpdatePhase::None);
}

} // namespace boardload::qt
