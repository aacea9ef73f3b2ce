/*
 * Each user action changes the kept control states before the dialog is notified, so its handler
 * reads the new state.
 */
#include "boardload/widgetless_host.h"

namespace boardload {

bool WidgetlessHost::open(Dialog& opened) {
    states = ControlStates::ofDialog(opened.templateId());
    dialog = &opened;
    opened.attach(*this);
    return opened.OnInitDialog();
}

void WidgetlessHost::click(int id) {
    states.click(id);
    if (dialog != nullptr) {
        dialog->OnCommand(id, Notification::Clicked);
    }
}

void WidgetlessHost::choose(int id, int index) {
    // Goes through the virtual call, so an overriding host follows the choice too.
    comboSelect(id, index);
    if (dialog != nullptr) {
        dialog->OnCommand(id, Notification::SelectionChanged);
    }
}

} // namespace boardload
