// The editor's model that every face draws: what it tells its face, the read-outs, the file name
// that Load and Save leave, the name a download takes, undo and redo over Loads, the A/B slots,
// and when there are unsaved changes.

#include "presetedit/preset_editor.h"
#include "tests/preset/worked_example.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace presetedit {
namespace {

// Drives PresetEditor through the calls a face makes and checks both the state it then reports and
// the changes it tells through onChange. The fixture records each told change and supplies a clock
// that moves only when a test calls later, so edits of one control without that call can run
// together into one step. Tests clear the record after their setup, so that only the calls under
// test are compared. The parameter lookup is dereferenced unchecked and needs a name from the
// table.
const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// A told change with the parameter's name copied out, or an empty name when the change concerns no
// parameter, so that whole lists compare against literals.
struct Told {
    PresetEditor::Part part;
    std::string param;
    bool operator==(const Told&) const = default;
};

class PresetEditorTest : public ::testing::Test {
protected:
    PresetEditorTest() {
        editor.onChange = [this](const PresetEditor::Change& change) {
            told.push_back({change.part, change.param ? std::string(change.param->name) : ""});
        };
    }
    // The changes of one control, each a second apart from the last: a step each.
    void later() { time += EditHistory::RunGap + std::chrono::milliseconds(1); }
    // Keeps the order of telling but drops the other parts, so a test on values need not spell out
    // the Edits notices between them.
    std::vector<Told> toldOf(PresetEditor::Part part) const {
        std::vector<Told> of;
        std::copy_if(told.begin(), told.end(), std::back_inserter(of),
                     [part](const Told& t) { return t.part == part; });
        return of;
    }

    // The editor's clock lambda reads this member at each call; later moves it just past RunGap,
    // which ends a run.
    std::chrono::steady_clock::time_point time;
    PresetEditor editor{[this] { return time; }};
    std::vector<Told> told;
};

TEST_F(PresetEditorTest, ReadoutsKeepTheirFirstTextUntilTheKnobIsSet) {
    const PresetParam& level = param("GeneralOutputLevel");
    const PresetParam& low = param("EqLowFreq");
    // The layout's first texts, although position 63 stands for -0.09 dB.
    EXPECT_EQ(editor.readout(level, ","), "0 dB");
    EXPECT_EQ(editor.readout(low, ","), "800 Hz");
    // A face that shows the true value from the start asks for it.
    EXPECT_EQ(editor.positionReadout(level, ","), "-0,09 dB");
    EXPECT_EQ(editor.positionReadout(low, "."), "794.75 Hz");
    // Set to the position it had: from now on the position's own text.
    editor.setValue(level, editor.value(level));
    EXPECT_EQ(editor.readout(level, ","), "-0,09 dB");
    EXPECT_EQ(editor.readout(level, "."), "-0.09 dB");
    EXPECT_EQ(editor.readout(low, ","), "800 Hz");
    editor.setValue(low, 63);
    EXPECT_EQ(editor.readout(low, ","), "394,75 Hz");
    // One notice for each setValue, including the one that set the level to the value it already
    // had: the read-out changed there although the preset did not, so the face has to redraw.
    EXPECT_EQ(toldOf(PresetEditor::Part::Value),
              (std::vector<Told>{{PresetEditor::Part::Value, "GeneralOutputLevel"},
                                 {PresetEditor::Part::Value, "EqLowFreq"}}));
}

TEST_F(PresetEditorTest, LoadShowsTheFileOnlyWhenItTookRecords) {
    editor.setFileName("mine.TQP");
    editor.setIncluded(param("ReverbType"), true);
    told.clear();

    const std::vector<std::uint8_t> noRecord = {0x08, 0xF6, 0x00, 0x00};
    // A load that fails must leave the name, the values and the include flags as they were and
    // tell the face nothing.
    EXPECT_TRUE(editor.loadBytes(noRecord, "other.TQP").readFailed());
    EXPECT_EQ(editor.fileName(), "mine.TQP");
    EXPECT_TRUE(editor.isIncluded(param("ReverbType")));
    EXPECT_TRUE(told.empty());

    const PresetFileResult read = editor.loadBytes(testing::WorkedExampleBytes, "example.TQP");
    EXPECT_FALSE(read.readFailed());
    EXPECT_EQ(editor.fileName(), "example.TQP");
    EXPECT_EQ(editor.value(param("GeneralOutputLevel")), 70);
    EXPECT_FALSE(editor.isIncluded(param("ReverbOnOff")));
    // The file name is the last thing told, after the notices for what the load changed.
    EXPECT_EQ(told.back(), (Told{PresetEditor::Part::FileName, ""}));
    EXPECT_FALSE(editor.hasUnsavedChanges());
    // Saving right after a load gives back the file byte for byte.
    const PresetFileBytes bytes = editor.fileBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), testing::WorkedExampleBytes);
}

TEST_F(PresetEditorTest, SaveShowsItsPathAndAFailureSaysWhy) {
    const PresetFileResult saved = editor.saveFile("/nonexistent/folder/x.TQP");
    EXPECT_FALSE(saved.ok());
    // The name is taken even though the save failed, so the face shows the path that the message
    // is about.
    EXPECT_EQ(editor.fileName(), "/nonexistent/folder/x.TQP");
    EXPECT_EQ(PresetEditor::saveFailedText(editor.fileName(), saved),
              "The preset was not saved to /nonexistent/folder/x.TQP: No such file or directory.");
    // Without a system error in the result, the text falls back on a general reason for the
    // status.
    EXPECT_EQ(
        PresetEditor::saveFailedText("x.TQP", PresetFileResult{PresetFileStatus::WriteFailed}),
        "The preset was not saved to x.TQP: the file could not be written.");
}

TEST_F(PresetEditorTest, ADownloadTakesTheLastPartOfTheNameWithTheExtension) {
    // Both kinds of slash end a folder. An extension already there is matched without regard to
    // case and kept as typed, and a name with nothing after its last slash falls back to "preset".
    const struct {
        const char* shown;
        const char* download;
    } cases[] = {
        {"", "preset.TQP"},
        {"hall", "hall.TQP"},
        {"hall.tqp", "hall.tqp"},
        {"C:\\presets\\hall", "hall.TQP"},
        {"/home/me/hall.TQP", "hall.TQP"},
        {"/home/me/", "preset.TQP"},
    };
    for (const auto& c : cases) {
        editor.setFileName(c.shown);
        EXPECT_EQ(editor.downloadName(), c.download) << c.shown;
    }
}

TEST_F(PresetEditorTest, UndoAndRedoShowWhatTheyChangeAndTellTheEdits) {
    const PresetParam& type = param("ReverbType");
    const PresetParam& gain = param("EqLowGain");
    // Three steps follow: the type's value, its include flag, then the gain. The undos below take
    // them back in the reverse order.
    editor.setValue(type, 1);
    later();
    editor.setIncluded(type, true);
    later();
    editor.setValue(gain, 70);
    told.clear();

    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.value(gain), 96);
    EXPECT_EQ(editor.readout(gain, "."), "6 dB");
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(editor.isIncluded(type));
    // Each undo tells only the control it moved: the gain's value from the first, the type's flag
    // from the second.
    EXPECT_EQ(toldOf(PresetEditor::Part::Value),
              (std::vector<Told>{{PresetEditor::Part::Value, "EqLowGain"}}));
    EXPECT_EQ(toldOf(PresetEditor::Part::Included),
              (std::vector<Told>{{PresetEditor::Part::Included, "ReverbType"}}));
    // Redo became possible with the first undo, and only that was told.
    EXPECT_EQ(toldOf(PresetEditor::Part::Edits).size(), 1u);
    EXPECT_TRUE(editor.canRedo());

    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.value(type), 4);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.undo());
    // Back at the starting preset nothing would be lost, although three steps can still be redone.
    EXPECT_FALSE(editor.hasUnsavedChanges());

    // Two of the three steps are redone, so the gain step is still waiting when the new edit comes
    // and has to drop it.
    ASSERT_TRUE(editor.redo());
    ASSERT_TRUE(editor.redo());
    EXPECT_TRUE(editor.isIncluded(type));
    editor.setValue(type, 2);
    EXPECT_FALSE(editor.canRedo());
    EXPECT_FALSE(editor.redo());
}

TEST_F(PresetEditorTest, ALoadIsOneStepThatGivesBackTheEditsItReplaced) {
    const PresetParam& level = param("GeneralOutputLevel");
    const PresetParam& route = param("MIDIInputRoute");
    editor.setValue(level, 20);
    later();
    editor.setIncluded(param("ChorusMix"), true);
    later();
    editor.loadBytes(testing::WorkedExampleBytes, "example.TQP");
    EXPECT_EQ(editor.value(level), 70);
    EXPECT_TRUE(editor.isIncluded(route));
    EXPECT_FALSE(editor.hasUnsavedChanges());

    // A single undo brings back the level, the ChorusMix flag and the route flag together, since
    // the load replaced them in one step.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.value(level), 20);
    EXPECT_TRUE(editor.isIncluded(param("ChorusMix")));
    EXPECT_FALSE(editor.isIncluded(route));
    // Those edits were never saved.
    EXPECT_TRUE(editor.hasUnsavedChanges());
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(editor.value(level), 70);
    // Returning to the loaded preset counts as saved again: the answer follows the preset's
    // content, not a mark that any edit sets for good.
    EXPECT_FALSE(editor.hasUnsavedChanges());

    // A file that gave nothing is no step.
    const std::vector<std::uint8_t> noRecord = {0x08, 0xF6, 0x00, 0x00};
    editor.loadBytes(noRecord, "other.TQP");
    // This undo reaches past the failed load to the good one. Had the failure made a step, the
    // level would still be 70 here.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.value(level), 20);
}

// What the user did, from the editor's start, and whether closing would then lose something.
struct UnsavedCase {
    const char* what;
    std::function<void(PresetEditor&)> steps;
    bool unsaved;
};

TEST_F(PresetEditorTest, UnsavedChangesAreThoseNoLoadOrSaveHasSeen) {
    const PresetParam& level = param("ReverbLevel");
    const std::string saved = ::testing::TempDir() + "unsaved_case.TQP";
    const UnsavedCase cases[] = {
        {"nothing", [](PresetEditor&) {}, false},
        {"a change", [&](PresetEditor& e) { e.setValue(level, 1); }, true},
        {"a change and its undo",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             e.undo();
         },
         false},
        {"a change set back by hand",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             // The starting value is read from a default preset instead of being written out as a
             // number.
             e.setValue(level, e.value(level) == 1 ? PresetState().value(level) : 0);
         },
         false},
        {"a change, saved",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             e.saveFile(saved);
         },
         false},
        {"a change, then a save that failed",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             // A save that failed must not count as one, or closing would lose the change without
             // a question.
             e.saveFile("/nonexistent/folder/x.TQP");
         },
         true},
        {"a change, downloaded by the page",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             // The page writes the file itself, so it has to tell the editor that the preset is
             // now saved.
             e.markSaved();
         },
         false},
        {"a change in A, then B shown",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             // The change now sits in the slot that is not shown, and the call without a slot must
             // still find it.
             e.switchSlot();
         },
         true},
        {"a saved change copied to B, changed there",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             e.markSaved();
             e.copyToOtherSlot();
             e.switchSlot();
             e.setValue(level, 2);
         },
         true},
        {"a saved change copied to B",
         [&](PresetEditor& e) {
             e.setValue(level, 1);
             e.markSaved();
             // B now differs from the preset it started with, but what it holds has been saved
             // through A, so closing loses nothing.
             e.copyToOtherSlot();
             e.switchSlot();
         },
         false},
    };
    for (const UnsavedCase& c : cases) {
        PresetEditor fresh;
        // Starts as a new editor does, with nothing unsaved, and moves only on an Edits notice. A
        // notice left out at the last turn would leave it stale and fail the case.
        bool toldUnsaved = false;
        fresh.onChange = [&](const PresetEditor::Change& change) {
            if (change.part == PresetEditor::Part::Edits) {
                // The editor is asked from inside its own notice, so its state must already be up
                // to date when it tells.
                toldUnsaved = fresh.hasUnsavedChanges();
            }
        };
        c.steps(fresh);
        EXPECT_EQ(fresh.hasUnsavedChanges(), c.unsaved) << c.what;
        // The face's mark follows.
        EXPECT_EQ(toldUnsaved, c.unsaved) << c.what;
    }
}

TEST_F(PresetEditorTest, SlotsAAndBKeepTheirOwnPresetsAndSteps) {
    const PresetParam& gain = param("EqHighGain");
    const PresetParam& chorus = param("ChorusOnOff");
    EXPECT_EQ(editor.editedSlot(), PresetEditor::Slot::A);
    EXPECT_EQ(editor.copyText(), "Copy A to B");
    editor.setValue(gain, 10);
    later();
    editor.setIncluded(chorus, true);
    told.clear();

    editor.switchSlot();
    EXPECT_EQ(editor.editedSlot(), PresetEditor::Slot::B);
    EXPECT_EQ(editor.copyText(), "Copy B to A");
    // B starts from the default preset, not from a copy of A, and has no steps of its own yet.
    EXPECT_EQ(editor.value(gain), 96);
    EXPECT_FALSE(editor.isIncluded(chorus));
    EXPECT_FALSE(editor.canUndo());
    // What differs is drawn, in table order, and the edits' state once.
    EXPECT_EQ(told, (std::vector<Told>{{PresetEditor::Part::Included, "ChorusOnOff"},
                                       {PresetEditor::Part::Value, "EqHighGain"},
                                       {PresetEditor::Part::Edits, ""}}));

    editor.setValue(gain, 120);
    editor.switchSlot();
    EXPECT_EQ(editor.value(gain), 10);
    EXPECT_TRUE(editor.isIncluded(chorus));
    // Takes back A's include flag, the last step made in A, although the gain change in B came
    // later.
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(editor.isIncluded(chorus));

    // A copy is a step of the slot it went to.
    editor.copyToOtherSlot();
    // A held gain 10 without the chorus flag when it was copied, and that replaced B's 120. B then
    // has two steps, so undo gives 120, then 96, then nothing.
    editor.switchSlot();
    EXPECT_EQ(editor.value(gain), 10);
    EXPECT_FALSE(editor.isIncluded(chorus));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.value(gain), 120);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.value(gain), 96);
    EXPECT_FALSE(editor.undo());
}

TEST_F(PresetEditorTest, TheQuestionBeforeClosingNamesTheSlotOnceThereAreTwoToTellApart) {
    const PresetParam& level = param("ReverbLevel");
    const std::string plain =
        "The preset has changes that are not saved. Save them before the editor closes?";
    const auto inSlot = [](const char* slot) {
        return std::string("The preset in slot ") + slot +
               " has changes that are not saved. Save them before the editor closes?";
    };
    editor.setValue(level, 1);
    EXPECT_EQ(editor.unsavedChangesText(), plain);
    editor.copyToOtherSlot();
    // Copying a change that was not saved leaves both slots with something to lose, so the
    // question names the edited one.
    EXPECT_TRUE(editor.hasUnsavedChanges(PresetEditor::Slot::B));
    EXPECT_EQ(editor.unsavedChangesText(), inSlot("A"));
    editor.markSaved();
    EXPECT_FALSE(editor.hasUnsavedChanges(PresetEditor::Slot::A));
    editor.switchSlot();
    EXPECT_EQ(editor.unsavedChangesText(), inSlot("B"));
}

TEST_F(PresetEditorTest, ALoadGoesIntoTheEditedSlot) {
    editor.switchSlot();
    editor.loadBytes(testing::WorkedExampleBytes, "example.TQP");
    EXPECT_EQ(editor.value(param("GeneralOutputLevel")), 70);
    editor.switchSlot();
    // A keeps the starting level of 63, since the load went to B alone.
    EXPECT_EQ(editor.value(param("GeneralOutputLevel")), 63);
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

} // namespace
} // namespace presetedit
