#pragma once
// The states of one dialog's controls by id, the model every host keeps: made from the dialog's
// template and kept by the rules of the window's controls, so that a dialog meets the same
// controls in the window, on the console and in a test. A face that draws the controls is told
// which one changed and redraws it from here. A call for an id the template does not have, or
// of another kind of control, changes nothing and reads as nothing.

#include "boardload/resources.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace boardload {

// The order of a sorted list's entries: regardless of letter case.
bool sortedListOrder(const std::string& left, const std::string& right);

struct ProgressBarState {
    int low = 0;
    int high = 100;
    // One below the range when the bar shows nothing.
    int position = 0;
    int step = 10;

    bool operator==(const ProgressBarState&) const = default;
};

class ControlStates {
public:
    // No controls at all.
    ControlStates() = default;
    // The template's controls as it starts them: hidden, disabled, sorted, in their radio groups.
    explicit ControlStates(const DialogTemplate& layout);
    // Those of the template of that number; none for a number without a template.
    static ControlStates ofDialog(int templateId);

    bool has(int id) const { return controls.count(id) != 0; }
    // Told of each control whose state a call changed, after its change.
    void onChange(std::function<void(int id)> listener) { changed = std::move(listener); }

    void enableControl(int id, bool enabled);
    bool isControlEnabled(int id) const;
    void showControl(int id, bool shown);
    bool isControlShown(int id) const;
    // A drop-down list shows only its entries: its text is that of the selected entry, and
    // setting a text selects the entry that has it.
    void setControlText(int id, const std::string& text);
    std::string controlText(int id) const;
    // Only radio buttons take a check mark. Checking one takes the mark from the others of its
    // group; taking it away leaves the whole group unchecked.
    void setChecked(int id, bool checked);
    bool isChecked(int id) const;
    // The group of a radio button, counted from 1 in the template's order; 0 for any other id.
    int radioGroup(int id) const;
    // What a user's click does to the control itself: a radio button takes the check mark.
    void click(int id);

    void comboClear(int id);
    // A sorted list orders its entries regardless of letter case, an equal entry after; the
    // first entry of an empty list is selected, and the selection stays with its entry.
    void comboAdd(int id, const std::string& text);
    int comboCount(int id) const;
    std::string comboItem(int id, int index) const;
    const std::vector<std::string>& comboItems(int id) const;
    int comboSelection(int id) const; // -1: nothing selected
    // An index outside the list clears the selection.
    void comboSelect(int id, int index);

    // A range that ends before it starts is a single position; a position outside a new range
    // empties the bar. Positions stop at the ends of the range.
    void progressSetRange(int id, int low, int high);
    void progressSetPosition(int id, int position);
    void progressSetStep(int id, int step);
    void progressStepIt(int id);
    ProgressBarState progressBar(int id) const;

private:
    struct Control {
        ControlKind kind = ControlKind::Label;
        bool enabled = true;
        bool shown = true;
        bool checked = false;
        bool sorted = false;
        int radioGroup = 0; // radio buttons only, from 1
        std::string text;
        std::vector<std::string> entries;
        int selection = -1;
        ProgressBarState bar;
    };

    // Sets the field of the control and tells the listener, when the value is new.
    template <typename Value> void update(int id, Value& field, Value value);
    void notify(int id) const;

    Control* find(int id, ControlKind kind);
    const Control* find(int id, ControlKind kind) const;
    Control* find(int id);
    const Control* find(int id) const;

    std::map<int, Control> controls;
    std::function<void(int id)> changed;
};

} // namespace boardload
