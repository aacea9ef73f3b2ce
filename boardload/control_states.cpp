/*
 * Holds the state of a dialog's controls without any toolkit: texts, enabled and shown flags,
 * radio groups, lists and progress bars. The constructor fills it from a dialog template, and the
 * other methods look a control up by id, and by kind where that matters. An unknown id or a
 * control of the wrong kind makes a setter do nothing and a getter return an empty or default
 * value. Changes are told to the changed callback, if one is set, after the new value is in place.
 */
#include "boardload/control_states.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace boardload {

namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes 64 bits so that a position plus a step can be formed without overflow before it is
// clamped. The range must have low no greater than high, which progressSetRange sees to.
int clampedPosition(std::int64_t position, const ProgressBarState& bar) {
    return static_cast<int>(std::clamp<std::int64_t>(position, bar.low, bar.high));
}

bool checkable(ControlKind kind) {
    return kind == ControlKind::RadioButton;
}

} // namespace

bool sortedListOrder(const std::string& left, const std::string& right) {
    // Letters compare regardless of case; anything else by its bytes, which keeps UTF-8 text in
    // the order of its characters.
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
            // Compared as unsigned: where char is signed, bytes from 0x80 up would otherwise sort
            // before the letters.
            return static_cast<unsigned char>(folded(a)) < static_cast<unsigned char>(folded(b));
        });
}

ControlStates::ControlStates(const DialogTemplate& layout) {
    // Radio buttons exclude each other from one group start to the next, whatever lies between.
    int groups = 0;
    // Zero means that no radio button has come yet since the last group start; real groups count
    // from 1.
    int openGroup = 0;
    for (const ControlTemplate& item : layout.controls) {
        if ((item.style & StyleGroupStart) != 0) {
            openGroup = 0;
        }
        // The number is given at the first radio button of a group. With a group start on radio A,
        // then a label, radio B, and a group start on radio C, A and B get 1 and C gets 2.
        if (item.kind == ControlKind::RadioButton && openGroup == 0) {
            openGroup = ++groups;
        }
        // Skipped only after the group handling, so that a control without an id can still start a
        // group.
        if (item.id == IdNone) {
            continue;
        }
        Control& made = controls[item.id];
        made.kind = item.kind;
        made.enabled = (item.style & StyleDisabled) == 0;
        made.shown = (item.style & StyleHidden) == 0;
        made.sorted = (item.style & StyleSorted) != 0;
        made.radioGroup = item.kind == ControlKind::RadioButton ? openGroup : 0;
        // Lists and progress bars do not take the template's text: a list's text comes from its
        // selected entry.
        if (item.kind != ControlKind::DropDownList && item.kind != ControlKind::ProgressBar) {
            made.text = item.text;
        }
    }
}

// An unknown template id gives a state with no controls.
ControlStates ControlStates::ofDialog(int templateId) {
    const DialogTemplate* layout = findDialogTemplate(templateId);
    return layout == nullptr ? ControlStates() : ControlStates(*layout);
}

// Setting a value that is already there raises no notification. The field is written first, so a
// callback that reads the control sees the new value.
template <typename Value> void ControlStates::update(int id, Value& field, Value value) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    notify(id);
}

void ControlStates::notify(int id) const {
    if (changed) {
        changed(id);
    }
}

const ControlStates::Control* ControlStates::find(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : &found->second;
}

ControlStates::Control* ControlStates::find(int id) {
    // Casting const away is allowed here because this overload runs on a non-const object.
    return const_cast<Control*>(std::as_const(*this).find(id));
}

const ControlStates::Control* ControlStates::find(int id, ControlKind kind) const {
    const Control* found = find(id);
    return found != nullptr && found->kind == kind ? found : nullptr;
}

ControlStates::Control* ControlStates::find(int id, ControlKind kind) {
    return const_cast<Control*>(std::as_const(*this).find(id, kind));
}

// ---- Any control ---------------------------------------------------------------------------

void ControlStates::enableControl(int id, bool enabled) {
    if (Control* control = find(id)) {
        update(id, control->enabled, enabled);
    }
}

bool ControlStates::isControlEnabled(int id) const {
    const Control* control = find(id);
    return control != nullptr && control->enabled;
}

void ControlStates::showControl(int id, bool shown) {
    if (Control* control = find(id)) {
        update(id, control->shown, shown);
    }
}

bool ControlStates::isControlShown(int id) const {
    const Control* control = find(id);
    return control != nullptr && control->shown;
}

void ControlStates::setControlText(int id, const std::string& text) {
    Control* control = find(id);
    if (control == nullptr || control->kind == ControlKind::ProgressBar) {
        return;
    }
    // For a list, setting the text selects the first entry equal to it, case included. Without a
    // match the selection is cleared; no entry is added.
    if (control->kind == ControlKind::DropDownList) {
        const auto entry = std::find(control->entries.begin(), control->entries.end(), text);
        update(id, control->selection,
               entry == control->entries.end()
                   ? -1
                   : static_cast<int>(entry - control->entries.begin()));
        return;
    }
    update(id, control->text, text);
}

std::string ControlStates::controlText(int id) const {
    const Control* control = find(id);
    if (control == nullptr) {
        return {};
    }
    if (control->kind == ControlKind::DropDownList) {
        // With nothing selected the index is -1, for which comboItem returns an empty text.
        return comboItem(id, control->selection);
    }
    return control->text;
}

// ---- Radio buttons -------------------------------------------------------------------------

void ControlStates::setChecked(int id, bool checked) {
    Control* button = find(id);
    if (button == nullptr || !checkable(button->kind)) {
        return;
    }
    if (checked) {
        // The others are cleared before this button is set, so a callback may see the group with
        // none checked but not with two. Controls other than radio buttons have group 0 and are
        // not matched.
        for (auto& [otherId, other] : controls) {
            if (otherId != id && other.radioGroup == button->radioGroup) {
                update(otherId, other.checked, false);
            }
        }
    }
    update(id, button->checked, checked);
}

bool ControlStates::isChecked(int id) const {
    const Control* button = find(id);
    return button != nullptr && button->checked;
}

int ControlStates::radioGroup(int id) const {
    const Control* button = find(id, ControlKind::RadioButton);
    return button == nullptr ? 0 : button->radioGroup;
}

void ControlStates::click(int id) {
    if (const Control* button = find(id); button != nullptr && checkable(button->kind)) {
        setChecked(id, true);
    }
}

// ---- Drop-down lists -----------------------------------------------------------------------

void ControlStates::comboClear(int id) {
    if (Control* combo = find(id, ControlKind::DropDownList)) {
        // Noted before clearing, so that emptying an empty list stays silent.
        const bool wasEmpty = combo->entries.empty() && combo->selection == -1;
        combo->entries.clear();
        combo->selection = -1;
        if (!wasEmpty) {
            notify(id);
        }
    }
}

void ControlStates::comboAdd(int id, const std::string& text) {
    Control* combo = find(id, ControlKind::DropDownList);
    if (combo == nullptr) {
        return;
    }
    std::vector<std::string>& entries = combo->entries;
    // In a sorted list a new entry goes behind those that compare equal, so "COM1" added after
    // "com1" follows it. An unsorted list appends.
    const auto place = combo->sorted
                           ? std::upper_bound(entries.begin(), entries.end(), text, sortedListOrder)
                           : entries.end();
    // Computed before the insertion, which may invalidate the iterator.
    const int index = static_cast<int>(place - entries.begin());
    entries.insert(place, text);
    // The first entry of a list becomes its selection. Later ones leave the selected text as it
    // was: with "a", "c" and "c" selected at 1, adding "b" at 1 moves the selection to 2, still
    // "c". A cleared selection of -1 stays so.
    if (entries.size() == 1) {
        combo->selection = 0;
    } else if (combo->selection >= index) {
        ++combo->selection;
    }
    notify(id);
}

int ControlStates::comboCount(int id) const {
    return static_cast<int>(comboItems(id).size());
}

std::string ControlStates::comboItem(int id, int index) const {
    const std::vector<std::string>& entries = comboItems(id);
    if (index < 0 || index >= static_cast<int>(entries.size())) {
        return {};
    }
    return entries[static_cast<std::size_t>(index)];
}

const std::vector<std::string>& ControlStates::comboItems(int id) const {
    // A lasting empty list, so that a reference can be returned for an id that is no drop-down
    // list.
    static const std::vector<std::string> none;
    const Control* combo = find(id, ControlKind::DropDownList);
    return combo == nullptr ? none : combo->entries;
}

int ControlStates::comboSelection(int id) const {
    const Control* combo = find(id, ControlKind::DropDownList);
    return combo == nullptr ? -1 : combo->selection;
}

void ControlStates::comboSelect(int id, int index) {
    if (Control* combo = find(id, ControlKind::DropDownList)) {
        // An index outside the list clears the selection instead of being ignored.
        update(id, combo->selection,
               index >= 0 && index < static_cast<int>(combo->entries.size()) ? index : -1);
    }
}

// ---- Progress bars -------------------------------------------------------------------------

void ControlStates::progressSetRange(int id, int low, int high) {
    Control* control = find(id, ControlKind::ProgressBar);
    if (control == nullptr) {
        return;
    }
    // Changed on a copy, so that range and position are stored together and notified once at most.
    ProgressBarState bar = control->bar;
    bar.low = low;
    // A high end below the low one gives a range of the single value low.
    bar.high = std::max(low, high);
    // One below low stands for an empty bar. A position of 20 under a new range of 1 to 10 becomes
    // 0, and a step of 1 then brings it to 1. At INT_MIN there is no lower value, so low itself
    // serves.
    const std::int64_t empty = low == INT_MIN ? low : std::int64_t{low} - 1;
    if (bar.position < empty || bar.position > bar.high) {
        bar.position = static_cast<int>(empty);
    }
    update(id, control->bar, bar);
}

void ControlStates::progressSetPosition(int id, int position) {
    if (Control* control = find(id, ControlKind::ProgressBar)) {
        update(id, control->bar.position, clampedPosition(position, control->bar));
    }
}

void ControlStates::progressSetStep(int id, int step) {
    if (Control* control = find(id, ControlKind::ProgressBar)) {
        update(id, control->bar.step, step);
    }
}

void ControlStates::progressStepIt(int id) {
    if (Control* control = find(id, ControlKind::ProgressBar)) {
        const ProgressBarState& bar = control->bar;
        // Stepping stops at the ends and does not wrap: in a range of 0 to 100, a step of 10 from
        // 95 gives 100.
        update(id, control->bar.position,
               clampedPosition(std::int64_t{bar.position} + bar.step, bar));
    }
}

ProgressBarState ControlStates::progressBar(int id) const {
    const Control* control = find(id, ControlKind::ProgressBar);
    return control == nullptr ? ProgressBarState{} : control->bar;
}

} // namespace boardload
