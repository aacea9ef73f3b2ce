#include "boardload/dialog_layout.h"

#include <algorithm>

namespace boardload {

const DialogTemplate& windowTemplate(int templateId) {
    static const DialogTemplate empty{
        0, "", 160, 60, "MS Sans Serif", 8, DialogPopup | DialogCaption | DialogSystemMenu, {}};
    const DialogTemplate* found = findDialogTemplate(templateId);
    return found != nullptr ? *found : empty;
}

bool letsPressesThrough(const ControlTemplate& control) {
    switch (control.kind) {
    case ControlKind::GroupBox:
    case ControlKind::Icon:
        return true;
    case ControlKind::Label:
        return !reportsClicks(control);
    default:
        return false;
    }
}

bool reportsClicks(const ControlTemplate& control) {
    return control.kind == ControlKind::Label && (control.style & StyleNotify) != 0;
}

bool liesBeneath(const ControlTemplate& control) {
    return control.kind == ControlKind::GroupBox;
}

bool textWraps(int heightPixels, int lineHeight) {
    // More than a line and a half.
    return 2 * heightPixels > 3 * lineHeight;
}

int openListRows(int listHeight, int boxHeight, int rowHeight) {
    return std::max(1, (listHeight - boxHeight) / std::max(1, rowHeight));
}

} // namespace boardload
