/*
 * Plays the window's part for a dialog under test. The dialog's calls read and change a map of
 * control states, while click, choose and drop act as the user and notify the dialog. Nothing is
 * notified until open has attached one. Message boxes, file dialogs and modal runs are recorded
 * and answered at once from queues or a script, so no call waits for a user.
 */
#include "scripted_host.h"

#include "resources.h"

#include <algorithm>

namespace boardload::testing {

namespace {

MessageResult goAheadAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::YesNo:
        return MessageResult::Yes;
    case MessageButtons::AbortRetryIgnore:
        return MessageResult::Ignore;
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        break;
    }
    return MessageResult::Ok;
}

// texts() returns a reference, so the answer for an unknown id needs an object that outlives the
// call.
const std::vector<std::string> noTexts;

} // namespace

bool ScriptedHost::open(Dialog& opened) {
    if (const DialogTemplate* layout = findDialogTemplate(opened.templateId())) {
        int group = 0;
        for (const ControlTemplate& item : layout->controls) {
            // Controls without an id of their own would all share one map entry.
            if (item.id == IdNone) {
                continue;
            }
            Control& made = controls[item.id];
            made.text = item.text;
            made.shown = (item.style & StyleHidden) == 0;
            made.enabled = (item.style & StyleDisabled) == 0;
            made.sorted = (item.style & StyleSorted) != 0;
            if (item.kind == ControlKind::RadioButton) {
                // A group start opens a new group, and so does the first radio button even without
                // that style, since 0 means no group. Four buttons with the style on the first and
                // third get groups 1, 1, 2, 2.
                group += (item.style & StyleGroupStart) != 0 || group == 0 ? 1 : 0;
                made.radioGroup = group;
            }
        }
    }
    // The template's states are in place before the initialisation runs, so what OnInitDialog
    // changes is not overwritten.
    dialog = &opened;
    opened.attach(*this);
    return opened.OnInitDialog();
}

const ScriptedHost::Control* ScriptedHost::findControl(int id) const {
    auto found = controls.find(id);
    return found == controls.end() ? nullptr : &found->second;
}

void ScriptedHost::click(int id) {
    // A control outside a radio group keeps its check mark as it is; a test that wants a check box
    // ticked must call setChecked before the click.
    if (int group = controls[id].radioGroup; group != 0) {
        for (auto& [otherId, other] : controls) {
            // Buttons of other groups keep their marks. The mark moves before OnCommand, so the
            // handler already sees the new choice.
            other.checked = other.radioGroup == group ? otherId == id : other.checked;
        }
    }
    if (dialog != nullptr) {
        dialog->OnCommand(id, Notification::Clicked);
    }
}

void ScriptedHost::choose(int id, int index) {
    // comboSelect notifies nobody, so the selection is changed first and the dialog is told
    // afterwards.
    comboSelect(id, index);
    if (dialog != nullptr) {
        dialog->OnCommand(id, Notification::SelectionChanged);
    }
}

void ScriptedHost::drop(const std::vector<std::string>& paths) {
    if (dialog != nullptr) {
        dialog->OnFilesDropped(paths);
    }
}

const std::vector<std::string>& ScriptedHost::texts(int id) const {
    const Control* found = findControl(id);
    return found == nullptr ? noTexts : found->textHistory;
}

bool ScriptedHost::isControlEnabled(int id) const {
    const Control* found = findControl(id);
    // An unknown id counts as enabled, and likewise as shown, matching the defaults of a new
    // Control.
    return found == nullptr || found->enabled;
}

bool ScriptedHost::isControlShown(int id) const {
    const Control* found = findControl(id);
    return found == nullptr || found->shown;
}

void ScriptedHost::setControlText(int id, const std::string& text) {
    Control& changed = controls[id];
    changed.text = text;
    // A repeated text is recorded again. The text from the template is missing here, because open
    // writes it to the control directly.
    changed.textHistory.push_back(text);
}

std::string ScriptedHost::controlText(int id) const {
    const Control* found = findControl(id);
    return found == nullptr ? std::string() : found->text;
}

bool ScriptedHost::isChecked(int id) const {
    const Control* found = findControl(id);
    return found != nullptr && found->checked;
}

void ScriptedHost::comboClear(int id) {
    Control& combo = controls[id];
    combo.items.clear();
    combo.selection = -1;
}

void ScriptedHost::comboAdd(int id, const std::string& text) {
    Control& combo = controls[id];
    // The search relies on the entries being in order already, so the sorted flag must be set
    // before the first entry. Comparison is by character code, which puts "B" before "a"; equal
    // texts keep their order of arrival.
    auto place = combo.sorted ? std::upper_bound(combo.items.begin(), combo.items.end(), text)
                              : combo.items.end();
    combo.items.insert(place, text);
}

int ScriptedHost::comboCount(int id) const {
    const Control* found = findControl(id);
    return found == nullptr ? 0 : static_cast<int>(found->items.size());
}

std::string ScriptedHost::comboItem(int id, int index) const {
    const Control* found = findControl(id);
    if (found == nullptr || index < 0 || index >= static_cast<int>(found->items.size())) {
        return {};
    }
    return found->items[static_cast<std::size_t>(index)];
}

int ScriptedHost::comboSelection(int id) const {
    const Control* found = findControl(id);
    return found == nullptr ? -1 : found->selection;
}

void ScriptedHost::comboSelect(int id, int index) {
    Control& combo = controls[id];
    // Like a real combo box, an index outside the list clears the selection.
    combo.selection = index >= 0 && index < static_cast<int>(combo.items.size()) ? index : -1;
}

void ScriptedHost::progressSetRange(int id, int low, int high) {
    Control& bar = controls[id];
    bar.progressLow = low;
    bar.progressHigh = high;
    // std::clamp needs a low bound no greater than the high one, so a reversed range of 50 to 20
    // is treated as 50 to 50. With a range of 0 to 50, a position of 80 drops to 50.
    bar.progressPosition = std::clamp(bar.progressPosition, low, std::max(low, high));
}

void ScriptedHost::progressSetPosition(int id, int position) {
    Control& bar = controls[id];
    bar.progressPosition =
        std::clamp(position, bar.progressLow, std::max(bar.progressLow, bar.progressHigh));
}

void ScriptedHost::progressStepIt(int id) {
    Control& bar = controls[id];
    // Going through progressSetPosition stops the bar at its end: 95 plus a step of 10 gives 100
    // in a range of 0 to 100.
    progressSetPosition(id, bar.progressPosition + bar.progressStep);
}

MessageResult ScriptedHost::messageBox(const std::string& text, const std::string& caption,
                                       MessageButtons buttons, MessageIcon icon) {
    MessageResult answer = goAheadAnswer(buttons);
    if (!boxAnswers.empty()) {
        // A queued answer is used whatever buttons the box has, so a test must queue one that
        // fits.
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    shownBoxes.push_back({text, caption, buttons, icon, answer});
    if (onBox) {
        // The reference points into shownBoxes and holds only until another box is recorded.
        onBox(shownBoxes.back());
    }
    return answer;
}

std::optional<std::string> ScriptedHost::fileDialog(const FileDialogRequest& request) {
    fileDialogRequests.push_back(request);
    if (fileAnswers.empty()) {
        return std::nullopt;
    }
    // A queued nullopt cancels just as an empty queue does, but it uses up its place in the queue.
    std::optional<std::string> answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return answer;
}

int ScriptedHost::runModal(Dialog& nestedDialog) {
    modalTemplates.push_back(nestedDialog.templateId());
    // The template id and the host are added together, so modalRuns()[n] belongs to nestedHost(n).
    // The host lives on the heap and stays put when the vector grows.
    ScriptedHost& nested = *nestedHosts.emplace_back(std::make_unique<ScriptedHost>());
    if (modalScript) {
        return modalScript(nestedDialog, nested);
    }
    nested.open(nestedDialog);
    return IdCancel;
}

PendingMessage ScriptedHost::takeOneMessage() {
    if (messages.empty()) {
        return PendingMessage::None;
    }
    Message taken = std::move(messages.front());
    // The message leaves the queue and is counted before its action runs, so an action may queue
    // or take further messages without meeting itself again.
    messages.pop_front();
    ++takenCount;
    if (taken.action) {
        taken.action();
    }
    return taken.kind;
}

} // namespace boardload::testing
