#include "presetedit/edit_history.h"

#include <utility>

namespace presetedit {

EditHistory::EditHistory(Now clock) : now(std::move(clock)) {}

void EditHistory::record(const PresetState& before, const PresetState& after,
                         std::optional<EditSource> source) {
    redoSteps.clear();
    const auto at = now();
    if (source && source == runSource && at - runChanged <= RunGap) {
        runChanged = at;
        // A run that came back to where it started leaves nothing to undo.
        if (undoSteps.back() == after) {
            undoSteps.pop_back();
            runSource.reset();
        }
        return;
    }
    undoSteps.push_back(before);
    if (undoSteps.size() > StepLimit) {
        undoSteps.erase(undoSteps.begin());
    }
    runSource = source;
    runChanged = at;
}

std::optional<PresetState> EditHistory::undo(const PresetState& current) {
    return step(undoSteps, redoSteps, current);
}

std::optional<PresetState> EditHistory::redo(const PresetState& current) {
    return step(redoSteps, undoSteps, current);
}

std::optional<PresetState> EditHistory::step(std::vector<PresetState>& from,
                                             std::vector<PresetState>& to,
                                             const PresetState& current) {
    if (from.empty()) {
        return std::nullopt;
    }
    PresetState next = from.back();
    from.pop_back();
    to.push_back(current);
    // An edit after an undo or a redo is a step of its own.
    runSource.reset();
    return next;
}

} // namespace presetedit
