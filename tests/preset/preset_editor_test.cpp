// The editor's model that every face draws: what it tells its face, the read-outs, the file name
// that Load and Save leave, and the name a download takes.

#include "presetedit/preset_editor.h"
#include "tests/preset/worked_example.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace presetedit {
namespace {

const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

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
    PresetEditor editor;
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
    EXPECT_EQ(told, (std::vector<Told>{{PresetEditor::Part::Value, "GeneralOutputLevel"},
                                       {PresetEditor::Part::Value, "EqLowFreq"}}));
}

TEST_F(PresetEditorTest, LoadShowsTheFileOnlyWhenItTookRecords) {
    editor.setFileName("mine.TQP");
    editor.setIncluded(param("ReverbType"), true);
    told.clear();

    const std::vector<std::uint8_t> noRecord = {0x08, 0xF6, 0x00, 0x00};
    EXPECT_TRUE(editor.loadBytes(noRecord, "other.TQP").readFailed());
    EXPECT_EQ(editor.fileName(), "mine.TQP");
    EXPECT_TRUE(editor.isIncluded(param("ReverbType")));
    EXPECT_TRUE(told.empty());

    const PresetFileResult read = editor.loadBytes(testing::WorkedExampleBytes, "example.TQP");
    EXPECT_FALSE(read.readFailed());
    EXPECT_EQ(editor.fileName(), "example.TQP");
    EXPECT_EQ(editor.value(param("GeneralOutputLevel")), 70);
    EXPECT_FALSE(editor.isIncluded(param("ReverbOnOff")));
    EXPECT_EQ(told.back(), (Told{PresetEditor::Part::FileName, ""}));
    const PresetFileBytes bytes = editor.fileBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), testing::WorkedExampleBytes);
}

TEST_F(PresetEditorTest, SaveShowsItsPathAndAFailureSaysWhy) {
    const PresetFileResult saved = editor.saveFile("/nonexistent/folder/x.TQP");
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(editor.fileName(), "/nonexistent/folder/x.TQP");
    EXPECT_EQ(PresetEditor::saveFailedText(editor.fileName(), saved),
              "The preset was not saved to /nonexistent/folder/x.TQP: No such file or directory.");
    EXPECT_EQ(
        PresetEditor::saveFailedText("x.TQP", PresetFileResult{PresetFileStatus::WriteFailed}),
        "The preset was not saved to x.TQP: the file could not be written.");
}

TEST_F(PresetEditorTest, ADownloadTakesTheLastPartOfTheNameWithTheExtension) {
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

} // namespace
} // namespace presetedit
