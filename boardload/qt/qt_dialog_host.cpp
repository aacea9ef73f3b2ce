#include "boardload/qt/qt_dialog_host.h"

#include "boardload/qt/file_dialog.h"
#include "boardload/qt/message_box.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <utility>

namespace boardload::qt {

namespace {

// What a dialog without a template of its own is built from: an empty window.
const DialogTemplate& templateOf(const Dialog& dialog) {
    static const DialogTemplate empty{
        0, "", 160, 60, "MS Sans Serif", 8, DialogPopup | DialogCaption | DialogSystemMenu, {}};
    const DialogTemplate* found = findDialogTemplate(dialog.templateId());
    return found != nullptr ? *found : empty;
}

// A list entry's text as the dialog gave it.
QString entryText(const QComboBox& combo, int index) {
    return combo.itemData(index).toString();
}

} // namespace

QtDialogHost::QtDialogHost(Dialog& hostedDialog, QWidget* owner, Wakeup* cancelWakeup)
    : dialog(hostedDialog),
      dialogWindow(std::make_unique<DialogWindow>(templateOf(hostedDialog), hostedDialog, owner)),
      cancelTo(cancelWakeup) {
    dialogWindow->onCancelRequest([this] { cancelRequested(); });
}

QtDialogHost::~QtDialogHost() = default;

void QtDialogHost::initialise() {
    dialog.attach(*this);
    dialog.OnInitDialog();
}

int QtDialogHost::run() {
    initialise();
    if (endedWith) {
        return *endedWith; // ended by its own initialisation
    }
    const int result = dialogWindow->exec();
    return result == IdOk ? IdOk : IdCancel;
}

template <typename Widget> Widget* QtDialogHost::find(int id) const {
    return qobject_cast<Widget*>(dialogWindow->control(id));
}

void QtDialogHost::enableControl(int id, bool enabled) {
    if (QWidget* widget = dialogWindow->control(id)) {
        widget->setEnabled(enabled);
    }
}

bool QtDialogHost::isControlEnabled(int id) const {
    const QWidget* widget = dialogWindow->control(id);
    return widget != nullptr && widget->isEnabled();
}

void QtDialogHost::showControl(int id, bool shown) {
    if (QWidget* widget = dialogWindow->control(id)) {
        widget->setVisible(shown);
    }
}

bool QtDialogHost::isControlShown(int id) const {
    // The control's own state, whether or not its window is on the screen yet.
    const QWidget* widget = dialogWindow->control(id);
    return widget != nullptr && !widget->isHidden();
}

void QtDialogHost::setControlText(int id, const std::string& text) {
    QWidget* widget = dialogWindow->control(id);
    const QString value = QString::fromStdString(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        pace.setText(*label, value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A drop-down list shows only its entries: the text selects the entry that has it.
        combo->setCurrentIndex(combo->findData(value));
    }
}

std::string QtDialogHost::controlText(int id) const {
    const QWidget* widget = dialogWindow->control(id);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return pace.text(*label).toStdString();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        return box->title().toStdString();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return entryText(*combo, combo->currentIndex()).toStdString();
    }
    return {};
}

void QtDialogHost::setChecked(int id, bool checked) {
    auto* button = find<QAbstractButton>(id);
    if (button == nullptr || !button->isCheckable()) {
        return;
    }
    // An exclusive group never lets its checked button go by itself; taking the mark away
    // leaves the whole group unchecked, as the window asks.
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !checked) {
        group->setExclusive(false);
    }
    button->setChecked(checked);
    if (exclusive && !checked) {
        group->setExclusive(true);
    }
}

bool QtDialogHost::isChecked(int id) const {
    const auto* button = find<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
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

void QtDialogHost::comboClear(int id) {
    if (auto* combo = find<QComboBox>(id)) {
        combo->clear();
    }
}

void QtDialogHost::comboAdd(int id, const std::string& text) {
    auto* combo = find<QComboBox>(id);
    if (combo == nullptr) {
        return;
    }
    const QString entry = QString::fromStdString(text);
    // An entry shows on one line; the list keeps the text as it was given.
    QString shown = entry;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const ControlTemplate* control = findControl(dialogWindow->dialogTemplate(), id);
    int place = combo->count();
    if (control != nullptr && (control->style & StyleSorted) != 0) {
        // A sorted list orders its entries regardless of letter case; an equal entry goes
        // after.
        place = 0;
        while (place < combo->count() &&
               QString::compare(entryText(*combo, place), entry, Qt::CaseInsensitive) <= 0) {
            ++place;
        }
    }
    combo->insertItem(place, shown, entry);
}

int QtDialogHost::comboCount(int id) const {
    const auto* combo = find<QComboBox>(id);
    return combo == nullptr ? 0 : combo->count();
}

std::string QtDialogHost::comboItem(int id, int index) const {
    const auto* combo = find<QComboBox>(id);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return {};
    }
    return entryText(*combo, index).toStdString();
}

int QtDialogHost::comboSelection(int id) const {
    const auto* combo = find<QComboBox>(id);
    return combo == nullptr ? -1 : combo->currentIndex();
}

void QtDialogHost::comboSelect(int id, int index) {
    auto* combo = find<QComboBox>(id);
    if (combo == nullptr) {
        return;
    }
    // An index outside the list clears the selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void QtDialogHost::progressSetRange(int id, int low, int high) {
    if (auto* bar = find<QProgressBar>(id)) {
        // A position still to be shown belongs to the old range.
        pace.showAll();
        bar->setRange(low, std::max(low, high));
    }
}

void QtDialogHost::progressSetPosition(int id, int position) {
    if (auto* bar = find<QProgressBar>(id)) {
        // A position beyond the range stops at its end.
        pace.setValue(*bar, std::clamp(position, bar->minimum(), bar->maximum()));
    }
}

void QtDialogHost::progressSetStep(int id, int step) {
    progressSteps[id] = step;
}

void QtDialogHost::progressStepIt(int id) {
    const auto* bar = find<QProgressBar>(id);
    if (bar == nullptr) {
        return;
    }
    const auto step = progressSteps.find(id);
    progressSetPosition(id, pace.value(*bar) + (step == progressSteps.end() ? 10 : step->second));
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

void QtDialogHost::appendSystemMenuEntry(unsigned commandId, const std::string& text) {
    dialogWindow->appendMenuEntry({commandId, QString::fromStdString(text)});
}

void QtDialogHost::acceptDroppedFiles(bool accept) {
    dialogWindow->setAcceptDrops(accept);
}

void QtDialogHost::phaseChanged(UpdatePhase newPhase) {
    phase = newPhase;
    pace.deferChanges(phase != UpdatePhase::None);
    if (phase == UpdatePhase::None) {
        escapePending = false;
    }
}

void QtDialogHost::cancelRequested() {
    // Outside an update's phases no wait takes a request.
    if (phase == UpdatePhase::None || cancelTo == nullptr) {
        return;
    }
    escapePending = true;
    cancelTo->requestCancel();
}

PendingMessage QtDialogHost::takeOneMessage() {
    return std::exchange(escapePending, false) ? PendingMessage::EscapeKey : PendingMessage::None;
}

} // namespace boardload::qt
