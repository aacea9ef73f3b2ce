#pragma once
// The preset editor as every face shows it: each parameter's value and include flag, the knobs'
// read-outs, the file name box, Load and Save with what they say, undo and redo, two presets to
// compare (A and B) and whether there are changes that are not saved. A face draws it and hands
// it the user's input; onChange tells the face what to draw anew.

#include "presetedit/edit_history.h"
#include "presetedit/preset_file.h"
#include "presetedit/preset_state.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace presetedit {

class PresetEditor final : public PresetControls {
public:
    // What changed: a parameter's value (and a knob's read-out with it), its include flag, the
    // file name, or the edits' state (what undo and redo can do, the slot edited, whether there
    // are unsaved changes).
    enum class Part { Value, Included, FileName, Edits };
    struct Change {
        Part part;
        const PresetParam* param; // null for the file name
    };

    // The two presets the user compares; one of them is edited at a time.
    enum class Slot { A, B };

    // The editor right after start-up: every default, nothing included, no file name, the
    // read-outs' first texts, slot A edited and B the same, nothing to undo. The history's
    // clock tells which changes of a control run together into one step.
    explicit PresetEditor(EditHistory::Now now = std::chrono::steady_clock::now);

    // The edited slot's. A change is an undo step, or part of one when it continues a run of
    // changes of the same control.
    int value(const PresetParam& param) const override { return edited().state.value(param); }
    // Also a knob set to the position it had: its read-out then shows that position.
    void setValue(const PresetParam& param, int newValue) override;
    bool isIncluded(const PresetParam& param) const override {
        return edited().state.isIncluded(param);
    }
    void setIncluded(const PresetParam& param, bool included) override;

    // Undo and redo, in the edited slot's own history; false when there was nothing to do.
    bool canUndo() const { return edited().history.canUndo(); }
    bool canRedo() const { return edited().history.canRedo(); }
    bool undo();
    bool redo();

    // A/B: the other slot becomes the one edited, with its values, flags and history.
    Slot editedSlot() const { return editedIndex == 0 ? Slot::A : Slot::B; }
    void switchSlot();
    // The other slot takes the edited one's preset, an undo step there.
    void copyToOtherSlot();
    static const char* slotName(Slot slot) { return slot == Slot::A ? "A" : "B"; }
    static Slot otherSlot(Slot slot) { return slot == Slot::A ? Slot::B : Slot::A; }
    // "Copy A to B" while A is edited.
    std::string copyText() const;

    // Whether a slot holds changes that no Load or Save has seen, which closing would lose.
    bool hasUnsavedChanges() const;
    bool hasUnsavedChanges(Slot slot) const;
    // The edited slot's preset as it is now was saved by the face (the page's download).
    void markSaved();
    // What a face asks before it closes on the edited slot's unsaved changes; it names the slot
    // once the user has two presets to tell apart.
    std::string unsavedChangesText() const;
    // Before a face closes: each slot with unsaved changes is shown, the edited one first, and
    // `savedOrLetGo` asked for it (true once the user saved it or let it go); false as soon as
    // one is to be kept, which keeps the face open.
    bool letGoOfUnsavedSlots(const std::function<bool()>& savedOrLetGo);

    // A knob's read-out, written with the given decimal point: the layout's first text until the
    // knob's position is first set, then what the position stands for.
    std::string readout(const PresetParam& knob, std::string_view decimalPoint) const;
    // What the knob's position stands for, also before the knob was first set: for a face that
    // shows the true value from the start.
    std::string positionReadout(const PresetParam& knob, std::string_view decimalPoint) const;

    const std::string& fileName() const { return name; }
    // The name box as the user typed it; a Save or a Load that took records also sets it.
    void setFileName(std::string newName);

    // Load: reads the file at path (or the bytes a face read from it) into the edited slot, one
    // undo step, so that a Load over unsaved changes can be taken back; the file name then shows
    // `shownName`. A load that took no record changes nothing; the result's readFailed() tells
    // when the editor is to say "Read Failed." (ReadFailedText).
    PresetFileResult loadFile(const std::string& path, const std::string& shownName);
    PresetFileResult loadBytes(std::span<const std::uint8_t> bytes, const std::string& shownName);

    // Save: the file name shows path, and the file gets the preset's 116 bytes, or stays as it
    // was when the save fails.
    PresetFileResult saveFile(const std::string& path);
    // What a failed save says, to be shown in a box.
    static std::string saveFailedText(const std::string& path, const PresetFileResult& result);
    PresetFileBytes fileBytes() const { return presetFileBytes(*this); }
    // The name a download of the preset takes from the file name: its last part, with the
    // default extension when it has none; "preset" and the extension when nothing is left.
    std::string downloadName() const;

    std::function<void(const Change&)> onChange;

private:
    // One of the two presets: as it is, as the last Load or Save left it, and its steps.
    struct SlotState {
        explicit SlotState(const EditHistory::Now& now) : history(now) {}
        PresetState state;
        PresetState saved;
        EditHistory history;
    };
    // The state of the edits a face shows, to tell it only when that changes.
    struct EditsShown {
        bool canUndo = false;
        bool canRedo = false;
        Slot slot = Slot::A;
        bool unsaved = false;
        bool operator==(const EditsShown&) const = default;
    };

    SlotState& edited() { return slotStates[editedIndex]; }
    const SlotState& edited() const { return slotStates[editedIndex]; }
    SlotState& other() { return slotStates[1 - editedIndex]; }
    EditsShown editsShown() const;

    void changed(Part part, const PresetParam* param);
    void edit(const PresetState& before, std::optional<EditSource> source);
    // Shows `next` in place of the edited slot's preset, telling what differs.
    void show(const PresetState& next);
    // An undo's or a redo's preset shown; false when there was none.
    bool showStep(const std::optional<PresetState>& next);
    void tellEdits();
    template <typename Read> PresetFileResult load(Read read, const std::string& shownName);

    std::array<SlotState, 2> slotStates;
    std::size_t editedIndex = 0;
    // While a file is read, its changes are one step.
    bool loading = false;
    EditsShown lastShown;
    // Whether a knob's position was set since start-up: until then its read-out keeps the
    // layout's first text.
    std::array<bool, ParamCount> knobMoved{};
    std::string name;
};

} // namespace presetedit
