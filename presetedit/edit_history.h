#pragma once
// The undo and redo steps of one preset being edited: each step the whole preset as it was
// before an edit. A run of changes of one control (a knob's drag, a number typed digit by digit)
// that follow each other closely is one step; any other change starts a step of its own.

#include "presetedit/preset_state.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace presetedit {

// The control a change came from: a parameter's value or its include flag.
struct EditSource {
    const PresetParam* param;
    bool includeFlag;
    bool operator==(const EditSource&) const = default;
};

class EditHistory {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    // Changes of one control further apart than this are steps of their own.
    static constexpr std::chrono::milliseconds RunGap{1000};
    // The oldest steps go beyond this many.
    static constexpr std::size_t StepLimit = 1000;

    explicit EditHistory(Now clock = std::chrono::steady_clock::now);

    // The preset went from `before` to `after`, which differ. A change with no source (a Load, a
    // copy from the other slot) is a step of its own, and no change runs on from it.
    void record(const PresetState& before, const PresetState& after,
                std::optional<EditSource> source);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    // The preset the step before `current` left, or nothing when there is none; `current` can
    // then be redone.
    std::optional<PresetState> undo(const PresetState& current);
    std::optional<PresetState> redo(const PresetState& current);

private:
    std::optional<PresetState> step(std::vector<PresetState>& from, std::vector<PresetState>& to,
                                    const PresetState& current);

    Now now;
    std::vector<PresetState> undoSteps;
    std::vector<PresetState> redoSteps;
    // The control whose run the last step holds, and when it last changed.
    std::optional<EditSource> runSource;
    std::chrono::steady_clock::time_point runChanged;
};

} // namespace presetedit
