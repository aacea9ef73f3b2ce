#pragma once
// The part of a DialogHost that is the same in every face: the dialog's controls as its template
// makes them, kept in a ControlStates; the entries of the window's own menu and whether it takes
// dropped files; and the user's input routed to the dialog's handlers by the template's rules.
// A face that draws the controls is told which one changed and redraws it, and reports the
// user's input here; a face without widgets (the console, the tests) is driven here as a user
// drives the window. A face that follows some controls (the console's status box and progress
// bar) overrides their calls and calls these first.

#include "boardload/control_states.h"
#include "boardload/dialog.h"

#include <string>
#include <vector>

namespace boardload {

class TemplateHost : public DialogHost {
public:
    struct MenuEntry {
        unsigned commandId;
        std::string text;

        bool operator==(const MenuEntry&) const = default;
    };

    // Attaches the dialog, gives it the controls of its template and runs its initialisation,
    // as a modal run starts.
    bool open(Dialog& dialog);

    // ---- A user's input ----
    // Each reaches the dialog whether or not the control is enabled and shown: a face's own
    // controls take no input their state refuses, and a test can reach a handler that the
    // window guards so.

    // A click. OK (id 1) runs the dialog's data exchange and ends the run if the dialog accepts
    // it; Cancel (id 2) cancels; on any other control a radio button takes the check mark from
    // its group, then the dialog is told.
    void click(int id);
    // A choice of an entry in a list.
    void choose(int id, int index);
    // An edit's new text; no handler runs.
    void type(int id, const std::string& text) { setControlText(id, text); }
    // Escape or the close box: the dialog's OnCancel, then the run ends with Cancel.
    void cancel();
    // A press on the dialog's surface, or on a control that lets presses through.
    void pressBackground();
    // Files dropped on the window; they reach the dialog only when it accepts dropped files.
    void drop(const std::vector<std::string>& paths);
    // A choice of an entry of the window's own menu, one the dialog appended.
    void chooseSystemMenuEntry(unsigned commandId);
    // The help key (F1) chooses the menu's first entry, the About entry; false without one.
    bool pressHelpKey();

    // ---- What the face shows ----

    const ControlStates& controls() const { return states; }
    const std::vector<MenuEntry>& systemMenu() const { return menuEntries; }
    bool takesDroppedFiles() const { return acceptsDrops; }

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

    void appendSystemMenuEntry(unsigned commandId, const std::string& text) override {
        menuEntries.push_back({commandId, text});
    }
    void acceptDroppedFiles(bool accept) override { acceptsDrops = accept; }

protected:
    // The controls of the dialog's template as they start, with the dialog not yet attached: a
    // face that draws them builds its window from them before the dialog initialises.
    void load(Dialog& dialog);
    // Attaches the dialog loaded and runs its initialisation.
    bool start();
    // The dialog loaded on this host; none before.
    Dialog* openDialog() const { return dialog; }
    // Told after a control's state changed.
    virtual void controlChanged(int /*id*/) {}

private:
    Dialog* dialog = nullptr;
    ControlStates states;
    std::vector<MenuEntry> menuEntries;
    bool acceptsDrops = false;
};

} // namespace boardload
