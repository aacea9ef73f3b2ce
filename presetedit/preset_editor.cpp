/*
 * Keeps the two presets of an editing session and tells the face about each change through
 * onChange. User input goes through setValue() or setIncluded(), which change the edited slot's
 * state, tell the change and hand the earlier state to edit() for the history. A load sends its
 * records through the same two setters, with `loading` set so that the whole read becomes one
 * step. Undo, redo and slot switches use show() instead, which replaces the state whole and
 * records nothing. What undo, redo, slot and unsaved status look like is told by tellEdits(), and
 * only when it differs from what was told last.
 */
#include "presetedit/preset_editor.h"

#include "presetedit/editor_layout.h"

#include <cstring>
#include <utility>

namespace presetedit {

PresetEditor::PresetEditor(EditHistory::Now now)
    : slotStates{SlotState(now), SlotState(now)}, name(editorLayout().fileNameBox.text) {}

void PresetEditor::changed(Part part, const PresetParam* param) {
    if (onChange) {
        onChange(Change{part, param});
    }
}

void PresetEditor::setValue(const PresetParam& param, int newValue) {
    const PresetState before = edited().state;
    edited().state.setValue(param, newValue);
    if (param.kind == ParamKind::Knob) {
        // Set even when the value stays the same, and before changed(), so that a callback asking
        // for readout() already gets the position's text.
        knobMoved[param.index] = true;
    }
    changed(Part::Value, &param);
    // The false marks an edit of the value; setIncluded() passes true, which keeps the two
    // controls of one parameter apart.
    edit(before, EditSource{&param, false});
}

void PresetEditor::setIncluded(const PresetParam& param, bool included) {
    const PresetState before = edited().state;
    edited().state.setIncluded(param, included);
    changed(Part::Included, &param);
    edit(before, EditSource{&param, true});
}

void PresetEditor::edit(const PresetState& before, std::optional<EditSource> source) {
    // The reader calls the setters many times; load() compares and records once after it, so
    // nothing may be recorded or told here meanwhile.
    if (loading) {
        return;
    }
    if (before != edited().state) {
        edited().history.record(before, edited().state, source);
    }
    tellEdits();
}

void PresetEditor::show(const PresetState& next) {
    // The state is swapped whole before the loop, so a callback for the first difference already
    // reads the complete new preset.
    const PresetState before = std::exchange(edited().state, next);
    for (const PresetParam& param : presetParams()) {
        if (before.value(param) != next.value(param)) {
            if (param.kind == ParamKind::Knob) {
                knobMoved[param.index] = true;
            }
            changed(Part::Value, &param);
        }
        if (before.isIncluded(param) != next.isIncluded(param)) {
            changed(Part::Included, &param);
        }
    }
}

bool PresetEditor::undo() {
    return showStep(edited().history.undo(edited().state));
}

bool PresetEditor::redo() {
    return showStep(edited().history.redo(edited().state));
}

bool PresetEditor::showStep(const std::optional<PresetState>& next) {
    if (!next) {
        return false;
    }
    show(*next);
    tellEdits();
    return true;
}

void PresetEditor::switchSlot() {
    // Lends the newly edited slot the preset being left, so that show() compares the two and tells
    // only what differs between them. With a knob at 96 in A and 80 in B the knob is told; a
    // parameter equal in both is not. show() puts the slot's own preset back before its first
    // callback.
    const PresetState leaving = edited().state;
    editedIndex = 1 - editedIndex;
    // The slot's own preset is shown as it was left: no undo step.
    const PresetState shown = std::exchange(edited().state, leaving);
    show(shown);
    tellEdits();
}

bool PresetEditor::letGoOfUnsavedSlots(const std::function<bool()>& savedOrLetGo) {
    // Taken once, because switchSlot() changes editedSlot() during the loop. With A edited and
    // only B unsaved, A is passed over, B is switched to and asked for; a refusal leaves B on
    // show.
    const Slot first = editedSlot();
    for (const Slot slot : {first, otherSlot(first)}) {
        if (!hasUnsavedChanges(slot)) {
            continue;
        }
        if (editedSlot() != slot) {
            switchSlot();
        }
        if (!savedOrLetGo()) {
            return false;
        }
    }
    return true;
}

void PresetEditor::copyToOtherSlot() {
    SlotState& to = other();
    if (to.state != edited().state) {
        // The step goes into the other slot's history and belongs to no single control. No value
        // is told, since the edited slot keeps its preset.
        to.history.record(to.state, edited().state, std::nullopt);
        to.state = edited().state;
    }
    // What was saved of the copied preset is saved of the copy too.
    to.saved = edited().saved;
    tellEdits();
}

std::string PresetEditor::copyText() const {
    const Slot from = editedSlot();
    return std::string("Copy ") + slotName(from) + " to " + slotName(otherSlot(from));
}

bool PresetEditor::hasUnsavedChanges() const {
    return hasUnsavedChanges(Slot::A) || hasUnsavedChanges(Slot::B);
}

bool PresetEditor::hasUnsavedChanges(Slot slot) const {
    const SlotState& of = slotStates[slot == Slot::A ? 0 : 1];
    // Compares presets instead of keeping a flag, so undoing back to the saved preset counts as
    // having no unsaved changes.
    return of.state != of.saved;
}

std::string PresetEditor::unsavedChangesText() const {
    const Slot shown = editedSlot();
    const std::string preset = shown == Slot::A && !hasUnsavedChanges(Slot::B)
                                   ? "The preset"
                                   : std::string("The preset in slot ") + slotName(shown);
    return preset + " has changes that are not saved. Save them before the editor closes?";
}

void PresetEditor::markSaved() {
    edited().saved = edited().state;
    tellEdits();
}

PresetEditor::EditsShown PresetEditor::editsShown() const {
    return {canUndo(), canRedo(), editedSlot(), hasUnsavedChanges()};
}

void PresetEditor::tellEdits() {
    if (const EditsShown now = editsShown(); now != lastShown) {
        // Stored before the callback, so that an onChange handler that leads back here does not
        // have the same state told twice.
        lastShown = now;
        changed(Part::Edits, nullptr);
    }
}

std::string PresetEditor::readout(const PresetParam& knob, std::string_view decimalPoint) const {
    if (!knobMoved[knob.index]) {
        const auto& first = editorLayout().param(knob).readout;
        return first ? std::string(first->text) : std::string();
    }
    return positionReadout(knob, decimalPoint);
}

std::string PresetEditor::positionReadout(const PresetParam& knob,
                                          std::string_view decimalPoint) const {
    // The number is written with a point; users read their own decimal separator.
    std::string text = knobReadout(knob, edited().state.value(knob));
    // Only the first point is replaced, which is enough as knobReadout() writes at most one: "6.18
    // dB" becomes "6,18 dB" for a comma.
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalPoint);
    }
    return text;
}

void PresetEditor::setFileName(std::string newName) {
    name = std::move(newName);
    changed(Part::FileName, nullptr);
}

// Wraps one read in a single undo step. If the read fails after three records, the step is
// recorded when they changed the preset and the file name is set, but `saved` stays as it was. If
// no record was taken, the state, `saved` and the name all stay.
template <typename Read>
PresetFileResult PresetEditor::load(Read read, const std::string& shownName) {
    const PresetState before = edited().state;
    loading = true;
    const PresetFileResult result = read();
    loading = false;
    if (before != edited().state) {
        edited().history.record(before, edited().state, std::nullopt);
    }
    // A read that failed part way leaves a preset that is not the file's.
    if (!result.readFailed()) {
        edited().saved = edited().state;
    }
    tellEdits();
    // A file that gave nothing is not the editor's file: a Save must not go over it unasked.
    if (result.tookRecords()) {
        setFileName(shownName);
    }
    return result;
}

PresetFileResult PresetEditor::loadFile(const std::string& path, const std::string& shownName) {
    return load([&] { return readPresetFile(path, *this); }, shownName);
}

PresetFileResult PresetEditor::loadBytes(std::span<const std::uint8_t> bytes,
                                         const std::string& shownName) {
    return load([&] { return readPresetBytes(bytes, *this); }, shownName);
}

PresetFileResult PresetEditor::saveFile(const std::string& path) {
    // Set before writing, so the name box shows the path after a failed save too; markSaved() runs
    // only on success.
    setFileName(path);
    const PresetFileResult result = writePresetFile(path, *this);
    if (result.ok()) {
        markSaved();
    }
    return result;
}

std::string PresetEditor::saveFailedText(const std::string& path, const PresetFileResult& result) {
    const std::string reason = result.errorNumber != 0 ? std::strerror(result.errorNumber)
                                                       : "the file could not be written";
    return "The preset was not saved to " + path + ": " + reason + ".";
}

std::string PresetEditor::downloadName() const {
    std::string_view shown = name;
    // The folder goes first, so a point in a folder name does not count as an extension:
    // "sets.old/hall" becomes "hall" plus the default extension, while "v1.2" stays as it is.
    if (const std::size_t slash = shown.find_last_of("/\\"); slash != std::string_view::npos) {
        shown.remove_prefix(slash + 1);
    }
    std::string result(shown.empty() ? "preset" : shown);
    if (result.find('.') == std::string::npos) {
        result += editorLayout().defaultExtension;
    }
    return result;
}

} // namespace presetedit
