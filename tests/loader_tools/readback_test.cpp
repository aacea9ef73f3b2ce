/*
 * Drives the read-back dialog, and the window command that opens it, through a scripted host
 * instead of real windows. A test queues the answer to a file dialog, clicks controls by their id,
 * then reads what the host recorded: texts, file requests, message boxes, modal runs. An answer
 * must be queued before the click that asks for it. The dialog's targetPath keeps the full choice,
 * while the file line may show a shortened one.
 */
#include "boardload/loader_dialog.h"
#include "boardload/read_back_dialog.h"
#include "testing/scripted_host.h"
#include "tests/loader_tools/window_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace boardload {
namespace {

using testing::ScriptedHost;

class ReadBack : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a dialog that
    // did not open.
    void SetUp() override { ASSERT_TRUE(host.open(dialog)); }

    ScriptedHost host;
    ReadBackDialog dialog;
};

TEST_F(ReadBack, StartsWithItsAddressAndLengthAndNoFile) {
    EXPECT_EQ(host.controlText(IdReadAddressField), "0x10000");
    EXPECT_EQ(host.controlText(IdReadLengthField), "0x40000");
    EXPECT_EQ(host.controlText(IdTargetFileText), "");
    EXPECT_FALSE(host.isControlShown(IdOk));
    EXPECT_FALSE(host.isControlShown(IdCancel));
    EXPECT_TRUE(host.systemMenu().empty());
    EXPECT_FALSE(host.takesDroppedFiles());
}

TEST_F(ReadBack, AsksForATargetWithASaveDialog) {
    host.click(IdChooseTargetButton);
    ASSERT_EQ(host.fileRequests().size(), 1u);
    const FileDialogRequest& request = host.fileRequests().front();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.filter, "Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||");
    EXPECT_TRUE(request.promptOverwrite);
    EXPECT_TRUE(request.pathMustExist);
    EXPECT_TRUE(request.resizable);
    EXPECT_EQ(request.defaultExtension, "");
    EXPECT_EQ(request.initialName, "");
}

struct PathCase {
    const char* name;
    std::string chosen;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's own namespace;
// a failure then prints the case's name.
void PrintTo(const PathCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class TargetPathShown : public ReadBack, public ::testing::WithParamInterface<PathCase> {};

// The click is on the file line, not on the button, so this also holds the line to opening the
// chooser.
TEST_P(TargetPathShown, InTheFileLine) {
    host.answerNextFileDialog(GetParam().chosen);
    host.click(IdTargetFileText);
    EXPECT_EQ(dialog.targetPath, GetParam().chosen);
    EXPECT_EQ(host.controlText(IdTargetFileText), GetParam().shown);
}

const std::string path50 = "/home/user/boards/q6s/dumps/2026/december/dump.bin";
// One character more than the 50 that are shown whole. The first 17, three dots and the last 30
// (from index 51 - 30 = 21) make 50 again: "/home/user/boards.../dumps/2026/december/dump1.bin",
// with only "/q6s" left out.
const std::string path51 = "/home/user/boards/q6s/dumps/2026/december/dump1.bin";

INSTANTIATE_TEST_SUITE_P(Cases, TargetPathShown,
                         ::testing::Values(PathCase{"Short", "/tmp/dump.bin", "/tmp/dump.bin"},
                                           PathCase{"FiftyCharactersWhole", path50, path50},
                                           PathCase{"FiftyOneShortened", path51,
                                                    path51.substr(0, 17) + "..." +
                                                        path51.substr(51 - 30)},
                                           PathCase{"EmptyChoice", "", "No file selected ..."}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ReadBack, CancelledChoiceKeepsTheEarlierFile) {
    host.answerNextFileDialog("/tmp/first.bin");
    host.click(IdChooseTargetButton);
    // nullopt is a cancelled dialog; the empty string of EmptyChoice is an accepted answer and
    // does change the file line.
    host.answerNextFileDialog(std::nullopt);
    host.click(IdChooseTargetButton);
    EXPECT_EQ(dialog.targetPath, "/tmp/first.bin");
    EXPECT_EQ(host.controlText(IdTargetFileText), "/tmp/first.bin");
}

TEST_F(ReadBack, StartBeforeAFileIsChosenAsksForOne) {
    host.click(IdStartReadBackButton);
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, "Please, choose first a file !");
    EXPECT_EQ(host.boxes()[0].caption, "No File choosen");
    EXPECT_EQ(host.boxes()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(host.boxes()[0].buttons, MessageButtons::Ok);
}

TEST_F(ReadBack, StartWithAFileDoesNothing) {
    host.answerNextFileDialog("/tmp/dump.bin");
    host.click(IdChooseTargetButton);
    host.click(IdStartReadBackButton);
    EXPECT_TRUE(host.boxes().empty());
    // The one request comes from choosing the file; Start adds none, and with no end result the
    // dialog stays open.
    EXPECT_EQ(host.fileRequests().size(), 1u);
    EXPECT_FALSE(host.endResult().has_value());
}

using ReadBackButton = WindowFixture;

// The window never shows its button, but a command of it still opens the dialog.
TEST_F(ReadBackButton, OpensTheDialogModally) {
    openWindow();
    bool started = false;
    host.onModal([&](Dialog& dialog, ScriptedHost& nested) {
        // The text is read only if the nested dialog opened. If the handler is never called,
        // started stays false and the last check fails.
        started = nested.open(dialog) && nested.controlText(IdReadAddressField) == "0x10000";
        return IdCancel;
    });
    host.click(IdReadBackButton);
    EXPECT_EQ(host.modalRuns(), std::vector<int>{IdReadBackDialog});
    EXPECT_TRUE(started);
}

} // namespace
} // namespace boardload
