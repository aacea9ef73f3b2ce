// The control states of the hosts without widgets, held to the rules of the window's controls.

#include "boardload/control_states.h"

#include <array>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boardload {
namespace {

// A dialog of every kind of control, with three radio groups: a group start on any control ends
// the group before it.
constexpr std::array<ControlTemplate, 12> allKinds{{
    {IdNone, ControlKind::GroupBox, "Link", {0, 0, 10, 10}, StyleGroupStart},
    {10, ControlKind::RadioButton, "A", {0, 0, 10, 10}, StyleGroupStart},
    {11, ControlKind::RadioButton, "B", {0, 0, 10, 10}},
    {12, ControlKind::Label, "between", {0, 0, 10, 10}},
    {13, ControlKind::RadioButton, "C", {0, 0, 10, 10}},
    {20, ControlKind::Edit, "0x0", {0, 0, 10, 10}, StyleGroupStart | StyleDisabled},
    {21, ControlKind::RadioButton, "D", {0, 0, 10, 10}},
    {30, ControlKind::RadioButton, "E", {0, 0, 10, 10}, StyleGroupStart},
    {31, ControlKind::RadioButton, "F", {0, 0, 10, 10}},
    {40, ControlKind::DropDownList, "", {0, 0, 10, 10}, StyleSorted},
    {41, ControlKind::DropDownList, "", {0, 0, 10, 10}},
    {50, ControlKind::ProgressBar, "", {0, 0, 10, 10}, StyleHidden},
}};
// The groups that follow from the order of the array are 10, 11 and 13, then 21 alone, then 30 and
// 31. The label 12 does not split the first group, while the edit field 20 ends it although it is
// no radio button. Moving an entry changes these groups and with them the expected values below.
const DialogTemplate allKindsDialog{7, "All", 100, 100, "MS Sans Serif", 8, DialogPopup, allKinds};

// These three numbers repeat ids from the array above and have to change with it. List 40 carries
// StyleSorted and list 41 does not, which is the difference the list tests rely on.
constexpr int sortedList = 40;
constexpr int plainList = 41;
// Hidden in the template, so showing it counts as a change. Untouched, it runs from 0 to 100 at
// position 0 with a step of 10.
constexpr int bar = 50;

TEST(ControlStates, StartAsTheTemplateHasThem) {
    // Runs over real dialogs, not the test's own, so a control added to one of these templates is
    // covered without a change here.
    for (const int templateId : {IdAboutDialog, IdLoaderDialog, IdReadBackDialog}) {
        SCOPED_TRACE(templateId);
        const ControlStates states = ControlStates::ofDialog(templateId);
        // The result is used without a check, so each id in the list above has to name an existing
        // template.
        for (const ControlTemplate& control : findDialogTemplate(templateId)->controls) {
            // Controls with IdNone share that id, so their states cannot be asked for one by one.
            if (control.id == IdNone) {
                continue;
            }
            SCOPED_TRACE(control.id);
            EXPECT_EQ(states.isControlShown(control.id), (control.style & StyleHidden) == 0);
            EXPECT_EQ(states.isControlEnabled(control.id), (control.style & StyleDisabled) == 0);
            EXPECT_EQ(states.controlText(control.id), control.text);
            // A template holds no check marks, so every radio button starts unchecked until
            // something calls setChecked or click.
            EXPECT_FALSE(states.isChecked(control.id));
        }
    }
}

TEST(ControlStates, AnIdWithoutAControlOrOfAnotherKindTakesNothing) {
    ControlStates states(allKindsDialog);
    // 99 is no control at all, and 12 is a label, which is neither button, list nor progress bar.
    // Both have to behave alike: changes are ignored and the getters give false, 0 or -1.
    for (const int id : {99, 12}) {
        SCOPED_TRACE(id);
        states.setChecked(id, true);
        states.comboAdd(id, "entry");
        states.comboSelect(id, 0);
        states.progressSetPosition(id, 5);
        EXPECT_FALSE(states.isChecked(id));
        EXPECT_EQ(states.comboCount(id), 0);
        EXPECT_EQ(states.comboSelection(id), -1);
        EXPECT_EQ(states.progressBar(id).position, 0);
    }
    states.setControlText(99, "text");
    // Both calls pass true because the answers for an unknown id are false; passing false would
    // prove nothing.
    states.enableControl(99, true);
    states.showControl(99, true);
    EXPECT_EQ(states.controlText(99), "");
    EXPECT_FALSE(states.isControlEnabled(99));
    EXPECT_FALSE(states.isControlShown(99));
    // An unknown dialog gives states without controls and no failure. The next line shows that id
    // 1000 does exist in a real dialog, so the false here comes from the dialog's id.
    EXPECT_FALSE(ControlStates::ofDialog(12345).has(1000));
    EXPECT_TRUE(ControlStates::ofDialog(IdLoaderDialog).has(1000));

    // A progress bar keeps no text, so its text stays empty. The edit field takes one even though
    // the template disables it: disabling does not stop the program from setting the text.
    states.setControlText(bar, "50%");
    EXPECT_EQ(states.controlText(bar), "");
    states.setControlText(20, "0x100");
    EXPECT_EQ(states.controlText(20), "0x100");
}

struct RadioCase {
    const char* name;
    std::function<void(ControlStates&)> actions;
    // Listed in the order in which the test asks for the buttons, by rising id, because the two
    // vectors are compared element by element.
    std::vector<int> checked;
};

class RadioGroups : public testing::TestWithParam<RadioCase> {};

TEST_P(RadioGroups, ExcludeEachOtherWithinTheirGroupOnly) {
    ControlStates states(allKindsDialog);
    GetParam().actions(states);
    std::vector<int> checked;
    // All six radio buttons of the dialog are asked, so a mark left behind in another group fails
    // the case too.
    for (const int id : {10, 11, 13, 21, 30, 31}) {
        if (states.isChecked(id)) {
            checked.push_back(id);
        }
    }
    EXPECT_EQ(checked, GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadioGroups,
                         testing::Values(RadioCase{"OneOfEachGroup",
                                                   [](ControlStates& s) {
                                                       // One button from each group: all three marks stay,
                                                       // since checking a button clears only the others of
                                                       // its own group.
                                                       for (const int id : {11, 21, 31}) {
                                                           s.setChecked(id, true);
                                                       }
                                                   },
                                                   {11, 21, 31}},
                                         RadioCase{"ALabelBetweenKeepsTheGroup",
                                                   [](ControlStates& s) {
                                                       s.setChecked(10, true);
                                                       // 10 and 13 are in one group across the label 12, so
                                                       // this call takes the mark away from 10.
                                                       s.setChecked(13, true);
                                                   },
                                                   {13}},
                                         RadioCase{"TakingTheMarkAwayLeavesTheGroupUnchecked",
                                                   [](ControlStates& s) {
                                                       s.setChecked(30, true);
                                                       s.setChecked(31, true);
                                                       // Clearing the mark does not give it back to 30,
                                                       // which lost it when 31 was checked. A group may end
                                                       // up with no mark at all.
                                                       s.setChecked(31, false);
                                                   },
                                                   {}},
                                         RadioCase{"AClickChecksAndAClickAgainKeepsIt",
                                                   [](ControlStates& s) {
                                                       s.setChecked(10, true);
                                                       s.click(11);
                                                       // The second click has to leave the mark where it
                                                       // is, since a radio button does not toggle.
                                                       s.click(11);
                                                       s.click(12); // a label takes no mark
                                                   },
                                                   {11}}),
                         [](const testing::TestParamInfo<RadioCase>& param) {
                             return param.param.name;
                         });

TEST(ControlStates, NumberTheRadioGroupsInTheTemplatesOrder) {
    const ControlStates states(allKindsDialog);
    // Numbers start at 1, and 0 stands for a control that is no radio button or does not exist.
    // Only groups with radio buttons are counted: the group box at the top also starts a group but
    // holds none, so button 10 is in group 1 and not 2.
    const std::pair<int, int> groups[] = {{10, 1}, {11, 1}, {13, 1}, {21, 2},
                                          {30, 3}, {31, 3}, {12, 0}, {99, 0}};
    for (const auto& [id, group] : groups) {
        EXPECT_EQ(states.radioGroup(id), group) << id;
    }
}

struct ListCase {
    const char* name;
    int list;
    // The order matters, since the entries are added one after another and each finds its place
    // among those already there.
    std::vector<std::string> added;
    std::vector<std::string> entries;
};

class Lists : public testing::TestWithParam<ListCase> {};

TEST_P(Lists, KeepTheirEntriesInOrder) {
    ControlStates states(allKindsDialog);
    for (const std::string& entry : GetParam().added) {
        states.comboAdd(GetParam().list, entry);
    }
    // The whole list is compared, so a lost or doubled entry fails as well as a wrong order.
    EXPECT_EQ(states.comboItems(GetParam().list), GetParam().entries);
}

// Sorting goes character by character, not by number: COM10 comes before COM2 because 1 is less
// than 2. Entries that differ only in case count as equal, and the later one goes behind. The
// underscore has to sort before letters: its code 0x5F lies below the small a (0x61) but above the
// capital A (0x41), so comparing in capitals would put PortA before Port_b.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lists,
    testing::Values(ListCase{"SortedRegardlessOfCase",
                             sortedList,
                             {"COM3", "com1", "COM10", "COM2"},
                             {"com1", "COM10", "COM2", "COM3"}},
                    ListCase{"SortedEqualEntryAfter", sortedList, {"b", "B", "a"}, {"a", "b", "B"}},
                    ListCase{"SortedPunctuationBeforeLetters",
                             sortedList,
                             {"Port_b", "Port b", "PortA"},
                             {"Port b", "Port_b", "PortA"}},
                    ListCase{"PlainInOrderOfArrival",
                             plainList,
                             {"COM3", "com1", "COM10"},
                             {"COM3", "com1", "COM10"}}),
    [](const testing::TestParamInfo<ListCase>& param) { return param.param.name; });

TEST(ControlStates, TheSelectionFollowsItsEntryAndIndexesOutsideClearIt) {
    ControlStates states(allKindsDialog);
    EXPECT_EQ(states.comboSelection(sortedList), -1);
    states.comboAdd(sortedList, "m");
    EXPECT_EQ(states.comboSelection(sortedList), 0) << "the first entry of an empty list";
    // "a" sorts in front of "m" and pushes it from index 0 to 1. The selection has to move along,
    // or it would silently point to another entry.
    states.comboAdd(sortedList, "a");
    EXPECT_EQ(states.comboSelection(sortedList), 1);
    EXPECT_EQ(states.controlText(sortedList), "m");
    // An entry that lands behind the selected one leaves the index as it is.
    states.comboAdd(sortedList, "z");
    EXPECT_EQ(states.comboSelection(sortedList), 1);

    // The list holds a, m and z, so 2 is the last valid index and 3 the first one outside.
    // Selecting 2 and later 0 puts a selection in place, so that the 3 and the -1 after them have
    // something to clear. The two extreme numbers check that no arithmetic on the index overflows.
    for (const auto& [index, selected] : std::vector<std::pair<int, int>>{
             {2, 2}, {3, -1}, {0, 0}, {-1, -1}, {INT_MIN, -1}, {INT_MAX, -1}}) {
        states.comboSelect(sortedList, index);
        EXPECT_EQ(states.comboSelection(sortedList), selected) << index;
    }
    EXPECT_EQ(states.controlText(sortedList), "");
    // Reading an entry outside the list gives an empty text, on both sides of the range.
    EXPECT_EQ(states.comboItem(sortedList, 3), "");
    EXPECT_EQ(states.comboItem(sortedList, -1), "");

    // The list becomes a, m, q, z. Nothing was selected before, and adding to a list that already
    // has entries must not select anything.
    states.comboAdd(sortedList, "q");
    EXPECT_EQ(states.comboSelection(sortedList), -1) << "only an empty list selects its first";
    states.setControlText(sortedList, "q");
    EXPECT_EQ(states.comboSelection(sortedList), 2);
    // The comparison here is exact, unlike the sorting, which ignores case. A text without a
    // matching entry also clears the selection that "q" had set.
    states.setControlText(sortedList, "Q");
    EXPECT_EQ(states.comboSelection(sortedList), -1) << "a text selects only the same entry";

    // Selects an entry first, so that clearing the list has a selection to take away.
    states.comboSelect(sortedList, 1);
    states.comboClear(sortedList);
    EXPECT_EQ(states.comboCount(sortedList), 0);
    EXPECT_EQ(states.comboSelection(sortedList), -1);
}

struct ProgressCase {
    const char* name;
    std::function<void(ControlStates&)> actions;
    // Only the position is compared, so each case has to choose numbers that give a different
    // position if its rule were broken.
    int position;
};

class ProgressBars : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressBars, StayWithinTheirRange) {
    ControlStates states(allKindsDialog);
    // The actions start from the default range, position and step, and a case sets only what it
    // needs to differ.
    GetParam().actions(states);
    EXPECT_EQ(states.progressBar(bar).position, GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBars,
    testing::Values(ProgressCase{"StepsByTenByDefault",
                                 [](ControlStates& s) { s.progressStepIt(bar); }, 10},
                    ProgressCase{"StepsStopAtTheEnd",
                                 [](ControlStates& s) {
                                     s.progressSetRange(bar, 0, 3);
                                     s.progressSetPosition(bar, 1);
                                     s.progressSetStep(bar, 1);
                                     // From 1 the five steps reach 2 and then 3, and the remaining
                                     // three stay at 3 without starting over.
                                     for (int i = 0; i < 5; ++i) {
                                         s.progressStepIt(bar);
                                     }
                                 },
                                 3},
                    ProgressCase{"BackwardStepsStopAtTheStart",
                                 [](ControlStates& s) {
                                     s.progressSetStep(bar, -30);
                                     s.progressSetPosition(bar, 20);
                                     // 20 - 30 would be -10, which is cut to the start of the
                                     // range, 0.
                                     s.progressStepIt(bar);
                                 },
                                 0},
                    ProgressCase{"APositionBeyondStopsAtTheEnd",
                                 [](ControlStates& s) {
                                     s.progressSetRange(bar, 10, 20);
                                     s.progressSetPosition(bar, 99);
                                 },
                                 20},
                    ProgressCase{"ARangeThatEndsBeforeItStartsIsOnePosition",
                                 [](ControlStates& s) {
                                     // The end lies before the start, so only the start counts and
                                     // the range shrinks to 5. The position 9 then ends at 5 as
                                     // well.
                                     s.progressSetRange(bar, 5, 2);
                                     s.progressSetPosition(bar, 9);
                                 },
                                 5},
                    ProgressCase{"ANewRangeKeepsAPositionInside",
                                 [](ControlStates& s) {
                                     // Position before range, here and in the cases below: the
                                     // rule under test is what a new range does to a position that
                                     // is already set.
                                     s.progressSetPosition(bar, 40);
                                     s.progressSetRange(bar, 0, 50);
                                 },
                                 40},
                    ProgressCase{"ANewRangeEmptiesTheBarOfAPositionOutside",
                                 [](ControlStates& s) {
                                     s.progressSetPosition(bar, 50);
                                     // 50 is outside 60 to 80, and the bar becomes empty, shown as
                                     // one below the start: 60 - 1 = 59. Code that works out how
                                     // full the bar is has to expect a position just outside the
                                     // range.
                                     s.progressSetRange(bar, 60, 80);
                                 },
                                 59},
                    ProgressCase{"AStepFromAnEmptyBar",
                                 [](ControlStates& s) {
                                     s.progressSetPosition(bar, 70);
                                     // 70 is outside 0 to 10, so the position becomes -1, and one
                                     // step of 1 brings it to 0. Had the new range moved it to 0
                                     // straight away, the step would have ended at 1.
                                     s.progressSetRange(bar, 0, 10);
                                     s.progressSetStep(bar, 1);
                                     s.progressStepIt(bar);
                                 },
                                 0},
                    ProgressCase{"AHugeStepDoesNotWrap",
                                 [](ControlStates& s) {
                                     s.progressSetRange(bar, 0, INT_MAX);
                                     s.progressSetPosition(bar, INT_MAX - 1);
                                     s.progressSetStep(bar, INT_MAX);
                                     // INT_MAX - 1 plus INT_MAX does not fit into an int, and
                                     // signed overflow is undefined in C++. The step therefore has
                                     // to be limited without forming that sum as an int.
                                     s.progressStepIt(bar);
                                 },
                                 INT_MAX},
                    ProgressCase{"ARangeFromTheLowestNumber",
                                 [](ControlStates& s) {
                                     s.progressSetPosition(bar, 5);
                                     // The empty position would be one below the start, but
                                     // nothing lies below INT_MIN, so the position stays at
                                     // INT_MIN itself.
                                     s.progressSetRange(bar, INT_MIN, INT_MIN);
                                 },
                                 INT_MIN}),
    [](const testing::TestParamInfo<ProgressCase>& param) { return param.param.name; });

struct ChangeCase {
    const char* name;
    std::function<void(ControlStates&)> actions;
    // One id for each call of the listener, in order and with repeats, so a notice too many fails
    // just like a missing one.
    std::vector<int> told;
};

class Changes : public testing::TestWithParam<ChangeCase> {};

// A face that draws the controls redraws the ones it is told of: each change, and only those.
TEST_P(Changes, TellEachControlWhoseStateChanged) {
    ControlStates states(allKindsDialog);
    std::vector<int> told;
    // Registered before the actions run, so that their first change is already heard. The listener
    // keeps a reference to the local vector, which lives until the test ends.
    states.onChange([&](int id) { told.push_back(id); });
    GetParam().actions(states);
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Changes,
    testing::Values(ChangeCase{"StatesAndTextsOnlyWhenNew",
                               [](ControlStates& s) {
                                   // Of the seven calls, three change something: enabling 20,
                                   // showing the bar and the new text "0x1". Setting a state or
                                   // text that is already there stays silent, and so does a call
                                   // for the unknown id 99.
                                   s.enableControl(20, false); // disabled in the template
                                   s.enableControl(20, true);
                                   s.showControl(bar, false); // hidden in the template
                                   s.showControl(bar, true);
                                   s.setControlText(20, "0x0"); // the template's text
                                   s.setControlText(20, "0x1");
                                   s.setControlText(99, "none");
                               },
                               {20, bar, 20}},
                    ChangeCase{"ACheckMarkTellsTheButtonsOfItsGroupThatChange",
                               [](ControlStates& s) {
                                   s.setChecked(10, true);
                                   // One call gives two notices, since 10 loses its mark and 11
                                   // gains it. The next two calls find 11 already checked and tell
                                   // nothing.
                                   s.setChecked(11, true);
                                   s.setChecked(11, true);
                                   s.click(11);
                                   s.setChecked(30, true);
                                   s.setChecked(30, false);
                               },
                               {10, 10, 11, 30, 30}},
                    ChangeCase{"ListsTellTheirEntriesAndTheirSelection",
                               [](ControlStates& s) {
                                   // The first entry of an empty list also selects itself, yet
                                   // this gives one notice and not two.
                                   s.comboAdd(plainList, "a");
                                   s.comboAdd(plainList, "b");
                                   s.comboSelect(plainList, 0); // selected by the first entry
                                   s.comboSelect(plainList, 1);
                                   // "b" is already selected and stays silent, while "a" moves the
                                   // selection and is told. Clearing the list is told once, and
                                   // clearing it again while empty is not.
                                   s.setControlText(plainList, "b");
                                   s.setControlText(plainList, "a");
                                   s.comboClear(plainList);
                                   s.comboClear(plainList);
                               },
                               {plainList, plainList, plainList, plainList, plainList}},
                    ChangeCase{"ProgressBarsTellEachNewState",
                               [](ControlStates& s) {
                                   s.progressSetRange(bar, 0, 100); // as it starts
                                   s.progressSetPosition(bar, 0);
                                   s.progressSetStep(bar, 10);
                                   // The first three calls repeat the starting values and are
                                   // silent. From here 5 gives a notice, the step to 15 another,
                                   // and the range 0 to 3 a third, because 15 lies outside and the
                                   // bar is emptied.
                                   s.progressSetPosition(bar, 5);
                                   s.progressStepIt(bar);
                                   s.progressSetRange(bar, 0, 3);
                                   // 99 is cut to 3 and told, so the step after it cannot move the
                                   // bar and stays silent. The new step size is told although the
                                   // bar looks the same, since the step is part of the bar's
                                   // state.
                                   s.progressSetPosition(bar, 99);
                                   s.progressStepIt(bar); // at the end already
                                   s.progressSetStep(bar, 1);
                               },
                               {bar, bar, bar, bar, bar}}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return param.param.name; });

} // namespace
} // namespace boardload
