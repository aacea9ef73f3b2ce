/*
 * Passes a user's input to the loaded dialog's handlers and ends the run on OK or Cancel. load()
 * has to come before start(), which uses the dialog pointer unchecked; the input methods do
 * nothing while no dialog is loaded.
 */
#include "boardload/template_host.h"

#include <algorithm>

namespace boardload {

void TemplateHost::load(Dialog& loaded) {
    states = ControlStates::ofDialog(loaded.templateId());
    states.onChange([this](int id) { controlChanged(id); });
    dialog = &loaded;
}

bool TemplateHost::start() {
    // Attached first, because the initialisation may already reach its controls through the host.
    dialog->attach(*this);
    return dialog->OnInitDialog();
}

bool TemplateHost::open(Dialog& opened) {
    load(opened);
    return start();
}

void TemplateHost::click(int id) {
    if (dialog == nullptr) {
        return;
    }
    if (id == IdOk) {
        // A refused OK leaves the window open, and OnCommand is not called for it.
        if (dialog->OnOk()) {
            endDialog(IdOk);
        }
        return;
    }
    if (id == IdCancel) {
        cancel();
        return;
    }
    // The state changes first, so that the handler already sees the new check mark.
    states.click(id);
    dialog->OnCommand(id, Notification::Clicked);
}

void TemplateHost::choose(int id, int index) {
    comboSelect(id, index);
    if (dialog != nullptr) {
        dialog->OnCommand(id, Notification::SelectionChanged);
    }
}

void TemplateHost::cancel() {
    if (dialog != nullptr) {
        dialog->OnCancel();
        endDialog(IdCancel);
    }
}

void TemplateHost::pressBackground() {
    if (dialog != nullptr) {
        dialog->OnBackgroundPressed();
    }
}

void TemplateHost::drop(const std::vector<std::string>& paths) {
    if (dialog != nullptr && acceptsDrops) {
        dialog->OnFilesDropped(paths);
    }
}

void TemplateHost::chooseSystemMenuEntry(unsigned commandId) {
    // Ids the dialog never appended are dropped.
    const bool offered =
        std::any_of(menuEntries.begin(), menuEntries.end(),
                    [&](const MenuEntry& entry) { return entry.commandId == commandId; });
    if (dialog != nullptr && offered) {
        dialog->OnSystemCommand(commandId);
    }
}

bool TemplateHost::pressHelpKey() {
    if (menuEntries.empty()) {
        return false;
    }
    chooseSystemMenuEntry(menuEntries.front().commandId);
    return true;
}

} // namespace boardload
