#pragma once
// The controls of a DialogHost that has no widgets: the console and the tests. They keep the
// states of the dialog's controls in a ControlStates, and are driven as a user drives the window,
// so that a dialog meets the same controls wherever it runs. A host that follows some controls
// (the console's status box and progress bar) overrides their calls and calls these first.

#include "boardload/control_states.h"
#include "boardload/dialog.h"

#include <string>

namespace boardload {

class WidgetlessHost : public DialogHost {
public:
    // ---- Driving a dialog ----

    // Attaches the dialog, gives it the controls of its template and runs its initialisation,
    // as a modal run starts.
    bool open(Dialog& dialog);
    // A user's click; a radio button takes the check mark from its group first. It reaches the
    // dialog whether or not the control is enabled and shown, so that a test can also reach a
    // handler that the window guards by the control's state.
    void click(int id);
    // A user's selection: changes the list and notifies the dialog.
    void choose(int id, int index);
    void type(int id, const std::string& text) { setControlText(id, text); }

    const ControlStates& controls() const { return states; }

    // ---- DialogHost ----

    void enableControl(int id, bool enabled) override { states.enableControl(id, enabled); }
    bool isControlEnabled(int id) const override { return states.isControlEnabled(id); }
    void showControl(int id, bool shown) override { states.showControl(id, shown); }
    bool isControlShown(int id) const override { return states.isControlShown(id); }
    void setControlText(int id, const std::string& text) override {
        states.setControlText(id, text);
    }
    std::string controlText(int id) const override { return states.controlText(id); }
    void setChecked(int id, bool checked) override { states.setChecked(id, checked); }
    bool isChecked(int id) const override { return states.isChecked(id); }

    void comboClear(int id) override { states.comboClear(id); }
    void comboAdd(int id, const std::string& text) override { states.comboAdd(id, text); }
    int comboCount(int id) const override { return states.comboCount(id); }
    std::string comboItem(int id, int index) const override { return states.comboItem(id, index); }
    int comboSelection(int id) const override { return states.comboSelection(id); }
    void comboSelect(int id, int index) override { states.comboSelect(id, index); }

    void progressSetRange(int id, int low, int high) override {
        states.progressSetRange(id, low, high);
    }
    void progressSetPosition(int id, int position) override {
        states.progressSetPosition(id, position);
    }
    void progressSetStep(int id, int step) override { states.progressSetStep(id, step); }
    void progressStepIt(int id) override { states.progressStepIt(id); }

protected:
    // The dialog opened on this host; none before open().
    Dialog* openDialog() const { return dialog; }

private:
    Dialog* dialog = nullptr;
    ControlStates states;
};

} // namespace boardload
