// Undo steps as the user makes them: which runs of changes are one step, and what undo and redo
// give back.

#include "presetedit/edit_history.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace presetedit {
namespace {

using namespace std::chrono_literals;

// Feeds EditHistory scripted edits under a clock moved by hand, then checks how many steps they
// make and which states come back. The tests hold the current PresetState themselves: record takes
// the states before and after an edit, while undo and redo take the current state and return the
// one to show, or nothing. An EditSource, a parameter plus whether its include flag was touched,
// tells the history which control moved. The lookup result is dereferenced unchecked, so a name
// must exist in the parameter table.
const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// A change of one control: a parameter's value or (flag) its include flag, `after` the one
// before it.
struct Change {
    const char* param;
    bool flag;
    int value; // the include flag's 0 or 1
    std::chrono::milliseconds after;
};

struct RunCase {
    const char* what;
    std::vector<Change> changes;
    // How many undos it takes to get back to the start, which can be fewer than the changes and
    // even 0.
    int steps;
};

class EditHistoryTest : public ::testing::Test {
protected:
    // The history's lambda reads this member at each call, so a test lets time pass by adding to
    // it and never sleeps.
    std::chrono::steady_clock::time_point time;
    EditHistory history{[this] { return time; }};
};

TEST_F(EditHistoryTest, ChangesOfOneControlCloseTogetherAreOneStep) {
    // The gaps hold the run rule from both sides: 400 ms between typed digits must still join,
    // RunGap + 1ms must split. EqLowGain starts at 96, so going to 90 and back to 96 leaves no
    // step, and going on to 100 makes one step whose undo gives 96, not 90.
    const RunCase cases[] = {
        {"a knob's drag",
         {{"EqLowGain", false, 90, 0ms},
          {"EqLowGain", false, 80, 30ms},
          {"EqLowGain", false, 70, 30ms}},
         1},
        {"a number typed digit by digit",
         {{"ReverbLevel", false, 1, 0ms},
          {"ReverbLevel", false, 12, 400ms},
          {"ReverbLevel", false, 120, 400ms}},
         1},
        {"two drags of one knob with a pause between",
         {{"EqLowGain", false, 90, 0ms}, {"EqLowGain", false, 80, EditHistory::RunGap + 1ms}},
         2},
        {"two knobs", {{"EqLowGain", false, 90, 0ms}, {"EqHighGain", false, 90, 10ms}}, 2},
        {"back to the first knob",
         {{"EqLowGain", false, 90, 0ms},
          {"EqHighGain", false, 90, 10ms},
          {"EqLowGain", false, 91, 10ms}},
         3},
        {"a value, then its include flag",
         {{"ReverbType", false, 2, 0ms}, {"ReverbType", true, 1, 10ms}},
         2},
        {"include flags clicked in a row",
         {{"ReverbType", true, 1, 0ms},
          {"ReverbType", true, 0, 100ms},
          {"ReverbType", true, 1, 100ms}},
         1},
        {"a drag that comes back to where it began",
         {{"EqLowGain", false, 90, 0ms}, {"EqLowGain", false, 96, 30ms}},
         0},
        {"... and goes on",
         {{"EqLowGain", false, 90, 0ms},
          {"EqLowGain", false, 96, 30ms},
          {"EqLowGain", false, 100, 30ms}},
         1},
    };
    for (const RunCase& c : cases) {
        // A fresh history for each case, so that no step or open run carries over; the clock just
        // runs on.
        EditHistory steps{[this] { return time; }};
        const PresetState start;
        PresetState now = start;
        for (const Change& change : c.changes) {
            // The clock moves before record, so that the history sees the change at its own time.
            time += change.after;
            const PresetState before = now;
            const PresetParam& p = param(change.param);
            if (change.flag) {
                now.setIncluded(p, change.value != 0);
            } else {
                now.setValue(p, change.value);
            }
            steps.record(before, now, EditSource{&p, change.flag});
        }
        int undone = 0;
        while (const std::optional<PresetState> previous = steps.undo(now)) {
            now = *previous;
            ++undone;
        }
        EXPECT_EQ(undone, c.steps) << c.what;
        // The count alone would also pass if undo stopped at a value from the middle of a drag.
        EXPECT_EQ(now, start) << c.what;
    }
}

TEST_F(EditHistoryTest, UndoAndRedoWalkTheStepsAndANewEditDropsWhatCouldBeRedone) {
    PresetState first;
    PresetState second = first;
    second.setValue(param("ReverbType"), 1);
    PresetState third = second;
    third.setIncluded(param("ReverbType"), true);
    // The clock stands still in this test, so only the differing flag in the source keeps these
    // two records apart.
    history.record(first, second, EditSource{&param("ReverbType"), false});
    history.record(second, third, EditSource{&param("ReverbType"), true});

    EXPECT_EQ(history.undo(third), second);
    EXPECT_EQ(history.undo(second), first);
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.undo(first), std::nullopt);
    EXPECT_EQ(history.redo(first), second);
    EXPECT_TRUE(history.canRedo());

    // An edit right after a redo does not run on with the step redone.
    PresetState other = second;
    other.setValue(param("ReverbType"), 2);
    // Same control and same clock time as the step just redone. If the two joined, undoing this
    // edit would skip second and give first.
    history.record(second, other, EditSource{&param("ReverbType"), false});
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undo(other), second);
    EXPECT_EQ(history.undo(second), first);
}

TEST_F(EditHistoryTest, AChangeWithoutASourceIsAStepOfItsOwnAndEndsARun) {
    const PresetParam& gain = param("EqLowGain");
    PresetState states[4];
    states[1].setValue(gain, 90);
    states[2] = states[1];
    states[2].setValue(param("ReverbType"), 0); // a Load
    states[3] = states[2];
    states[3].setValue(gain, 80);
    history.record(states[0], states[1], EditSource{&gain, false});
    // The gain edits on either side share a source and a time, so only this record without a
    // source keeps them from becoming one step.
    history.record(states[1], states[2], std::nullopt);
    history.record(states[2], states[3], EditSource{&gain, false});
    PresetState now = states[3];
    for (int i = 2; i >= 0; --i) {
        now = *history.undo(now);
        EXPECT_EQ(now, states[i]) << i;
    }
}

TEST_F(EditHistoryTest, KeepsTheNewestStepsWithinItsLimit) {
    const PresetParam& level = param("ReverbLevel");
    PresetState now;
    // Counting from 0 through StepLimit + 5 makes StepLimit + 6 records. The value alternates so
    // that successive records differ, and the missing source keeps them from joining.
    for (std::size_t i = 0; i <= EditHistory::StepLimit + 5; ++i) {
        const PresetState before = now;
        now.setValue(level, i % 2 == 0 ? 126 : 127);
        history.record(before, now, std::nullopt);
    }
    std::size_t undone = 0;
    while (const std::optional<PresetState> previous = history.undo(now)) {
        now = *previous;
        ++undone;
    }
    EXPECT_EQ(undone, EditHistory::StepLimit);
}

} // namespace
} // namespace presetedit
