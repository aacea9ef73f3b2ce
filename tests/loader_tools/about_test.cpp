#include "boardload/about_dialog.h"
#include "boardload/protocol.h"
#include "tests/loader_tools/window_fixture.h"

#include <string>

namespace boardload {
namespace {

using testing::ScriptedHost;

// The About dialog on its own, as the window's About entry opens it.
class About : public WindowFixture {
protected:
    AboutDialog& openAbout(LoaderDialog* owner) {
        about = std::make_unique<AboutDialog>(owner);
        about->boardText = "Tonquill Q6S\nFirmware version= 1.05 (0x312E3035)";
        aboutHost.open(*about);
        return *about;
    }

    // The window, its packet size set to 100 before its About dialog opens.
    LoaderDialog& windowAt100() {
        LoaderDialog& owner = openWindow();
        owner.session().SetDataPacketSize(100);
        return owner;
    }

    ScriptedHost aboutHost;
    std::unique_ptr<AboutDialog> about;
};

TEST_F(About, OpensWithItsTextsAndTheExpertControlsHidden) {
    openAbout(&windowAt100());
    EXPECT_EQ(aboutHost.controlText(IdAboutDateText), "Current: November 23, 2016");
    EXPECT_EQ(aboutHost.controlText(IdAboutVersionText), "0.9.1");
    EXPECT_EQ(aboutHost.controlText(IdAboutBoardText), about->boardText);
    EXPECT_EQ(aboutHost.controlText(IdPacketSizeField), "100");
    EXPECT_TRUE(aboutHost.isControlShown(IdAboutBoardText));
    for (int id : {IdPacketSizeField, IdPacketSizeLabel, IdSyxIdButton}) {
        EXPECT_FALSE(aboutHost.isControlShown(id)) << id;
    }
}

TEST_F(About, OffersNoMenuEntryAndTakesNoFiles) {
    openAbout(&openWindow());
    EXPECT_TRUE(aboutHost.systemMenu().empty());
    EXPECT_FALSE(aboutHost.takesDroppedFiles());
}

TEST_F(About, OkWithoutTouchingKeepsThePacketSize) {
    LoaderDialog& owner = windowAt100();
    openAbout(&owner);
    EXPECT_TRUE(about->OnOk());
    EXPECT_EQ(owner.session().DataPacketSize(), 100u);
    EXPECT_TRUE(aboutHost.boxes().empty());
}

TEST_F(About, APressOnTheBackgroundRevealsTheExpertControls) {
    openAbout(&openWindow());
    about->OnBackgroundPressed();
    EXPECT_FALSE(aboutHost.isControlShown(IdAboutBoardText));
    for (int id : {IdPacketSizeField, IdPacketSizeLabel, IdSyxIdButton}) {
        EXPECT_TRUE(aboutHost.isControlShown(id)) << id;
    }
}

TEST_F(About, WithoutAnOwnerTheIdentityQueryStaysHidden) {
    openAbout(nullptr);
    about->OnBackgroundPressed();
    EXPECT_TRUE(aboutHost.isControlShown(IdPacketSizeField));
    EXPECT_FALSE(aboutHost.isControlShown(IdSyxIdButton));
}

struct FieldCase {
    const char* name;
    const char* text;
    std::uint32_t accepted; // 0: rejected
    const char* message;
};

void PrintTo(const FieldCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class PacketSizeField : public About, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(PacketSizeField, IsValidatedOnOk) {
    LoaderDialog& owner = windowAt100();
    openAbout(&owner);
    about->OnBackgroundPressed();
    aboutHost.type(IdPacketSizeField, GetParam().text);
    const bool closes = about->OnOk();
    if (GetParam().accepted != 0) {
        EXPECT_TRUE(closes);
        EXPECT_EQ(owner.session().DataPacketSize(), GetParam().accepted);
        EXPECT_TRUE(aboutHost.boxes().empty());
        return;
    }
    EXPECT_FALSE(closes);
    EXPECT_EQ(owner.session().DataPacketSize(), 100u);
    ASSERT_EQ(aboutHost.boxes().size(), 1u);
    EXPECT_EQ(aboutHost.boxes()[0].text, GetParam().message);
    EXPECT_EQ(aboutHost.boxes()[0].caption, "");
    EXPECT_EQ(aboutHost.focused(), IdPacketSizeField);
}

constexpr const char* range = "Please enter an integer between 2 and 256.";
constexpr const char* notNumber = "Please enter a positive integer.";

INSTANTIATE_TEST_SUITE_P(
    Cases, PacketSizeField,
    ::testing::Values(FieldCase{"One", "1", 0, range}, FieldCase{"Two", "2", 2, nullptr},
                      FieldCase{"Max", "256", 256, nullptr},
                      FieldCase{"JustAbove", "257", 0, range}, FieldCase{"Zero", "0", 0, range},
                      FieldCase{"BlanksAround", "  64 ", 64, nullptr},
                      FieldCase{"Huge", "99999999999999999999", 0, range},
                      FieldCase{"Negative", "-64", 0, notNumber},
                      FieldCase{"Hex", "0x40", 0, notNumber}, FieldCase{"Empty", "", 0, notNumber},
                      FieldCase{"TrailingLetters", "64k", 0, notNumber}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(About, TheWindowsAboutEntryOpensItWithTheBoardText) {
    LoaderDialog& loader = openWindow();
    loader.session().boardInfoText = "Tonquill Q4\nFirmware version= 2.01 (0x322E3031)";
    std::string shownBoardText;
    bool queryOffered = false;
    host.onModal([&](Dialog& dialog, ScriptedHost& nested) {
        nested.open(dialog);
        shownBoardText = nested.controlText(IdAboutBoardText);
        dialog.OnBackgroundPressed();
        queryOffered = nested.isControlShown(IdSyxIdButton);
        return IdCancel;
    });
    host.chooseSystemMenuEntry(IdAboutCommand);
    loader.OnSystemCommand(0xF060); // another system command: not the About entry
    EXPECT_EQ(host.modalRuns(), std::vector<int>{IdAboutDialog});
    EXPECT_EQ(shownBoardText, loader.session().boardInfoText);
    EXPECT_TRUE(queryOffered);
}

} // namespace
} // namespace boardload
