// The About dialog's identity query ("SyxId") against the simulated board, in virtual time.

#include "boardload/about_dialog.h"
#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/protocol.h"
#include "sim/in_process_board.h"
#include "testing/scripted_host.h"
#include "tests/loader_tools/buffer_shortage.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace boardload {
namespace {

using testing::ScriptedHost;

class IdentityQuery : public ::testing::Test {
protected:
    // The window over the board, then the About dialog with the expert controls revealed. The
    // window's own detection has run; the packet size starts at 128 as if set by hand since.
    // The systems name no message host, as in the Qt program, whose window host comes later.
    void start(sim::BoardConfig config, sim::FaultPlan faults = {}) {
        bench = std::make_unique<sim::InProcessBoard>(
            sim::InProcessOptions{.config = config, .faults = faults});
        systems = std::make_unique<LinkSystems>(bench->systems());
        window = std::make_unique<LoaderDialog>(*systems, files);
        windowHost.open(*window);
        window->session().SetDataPacketSize(DefaultDataPacketSize);
        about = std::make_unique<AboutDialog>(window.get());
        about->boardText = window->session().boardInfoText;
        aboutHost.open(*about);
        about->OnBackgroundPressed();
    }

    // Presses "SyxId"; returns the virtual time it took, in microseconds.
    std::uint64_t pressSyxId() {
        const std::uint64_t before = bench->simulatedClock()->nowMicros();
        aboutHost.click(IdSyxIdButton);
        return bench->simulatedClock()->nowMicros() - before;
    }

    ScriptedHost windowHost;
    ScriptedHost aboutHost;
    std::unique_ptr<sim::InProcessBoard> bench;
    std::unique_ptr<LinkSystems> systems;
    DiskFileStore files;
    std::unique_ptr<LoaderDialog> window;
    std::unique_ptr<AboutDialog> about;
};

constexpr sim::BoardConfig announces64{.code = 0x86, .device = 5, .model = 7};

TEST_F(IdentityQuery, AnnouncedPacketSizeTakesEffectAtOnce) {
    start(announces64);
    pressSyxId();
    EXPECT_EQ(window->session().DataPacketSize(), 64u);
    EXPECT_EQ(bench->board().record().identityRequests, 2u); // the window's, then the query's
    // The result look: the board text back, the expert controls away.
    EXPECT_TRUE(aboutHost.isControlShown(IdAboutBoardText));
    for (int id : {IdPacketSizeField, IdPacketSizeLabel, IdSyxIdButton}) {
        EXPECT_FALSE(aboutHost.isControlShown(id)) << id;
    }
    const auto& texts = aboutHost.texts(IdAboutBoardText);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Send SyxID request ...");
    EXPECT_EQ(texts.back(), "Tonquill Q6S\nCode= 0x86 - Device= 0x05 - Model= 0x07\n"
                            "Firmware version= 1.05 (0x312E3035)");
    EXPECT_EQ(window->session().board.boardFwMajor, 1);
    EXPECT_EQ(window->session().board.boardFwMinor, 5);
    EXPECT_EQ(about->identityQueryResult,
              (IdentityResult{Outcome::BoardFound, {0x86, 5, 7, 0x312E3035}}));
}

TEST_F(IdentityQuery, CancelAfterwardsKeepsTheBoardsValue) {
    start(announces64);
    pressSyxId();
    about->OnCancel();
    EXPECT_EQ(window->session().DataPacketSize(), 64u);
}

TEST_F(IdentityQuery, OkAfterwardsStoresWhatTheFieldShows) {
    start(announces64);
    pressSyxId();
    EXPECT_EQ(aboutHost.controlText(IdPacketSizeField), "128");
    EXPECT_TRUE(about->OnOk());
    EXPECT_EQ(window->session().DataPacketSize(), 128u);
}

TEST_F(IdentityQuery, ABoardOutsideTheTableShowsItsCodesOnly) {
    start({.code = 0x87, .device = 5, .model = 0x63, .version = 0x322E3130});
    pressSyxId();
    EXPECT_EQ(aboutHost.controlText(IdAboutBoardText),
              "\nCode= 0x87 - Device= 0x05 - Model= 0x63\nFirmware version= 2.10 (0x322E3130)");
}

TEST_F(IdentityQuery, NoAnswerAfterItsTimeLimit) {
    start(announces64, {.noIdentityReply = true});
    const std::uint64_t waited = pressSyxId();
    EXPECT_EQ(aboutHost.controlText(IdAboutBoardText), "No answer !");
    EXPECT_GE(waited, 400'000u);
    EXPECT_LT(waited, 500'000u);
    EXPECT_EQ(window->session().DataPacketSize(), 128u);
    EXPECT_EQ(about->identityQueryResult, IdentityResult{Outcome::NoBoard});
}

TEST_F(IdentityQuery, AnInterfaceThatCannotOpenHasNoAnswer) {
    start(announces64);
    bench->midi().setPluggedIn(false);
    pressSyxId();
    EXPECT_EQ(aboutHost.controlText(IdAboutBoardText), "No answer !");
    // The same text; the result tells the link from the board.
    EXPECT_EQ(about->identityQueryResult, IdentityResult{Outcome::LinkFailed});
}

TEST_F(IdentityQuery, ABufferShortageIsShownOverTheDialog) {
    start(announces64);
    {
        const testing::BufferShortage shortage;
        pressSyxId();
    }
    ASSERT_EQ(aboutHost.boxes().size(), 1u);
    EXPECT_EQ(aboutHost.boxes()[0].text, "not enough memory for sys ex buffer");
    EXPECT_EQ(aboutHost.boxes()[0].icon, MessageIcon::Error);
    // Without the buffer the request cannot go out.
    EXPECT_EQ(aboutHost.controlText(IdAboutBoardText), "No answer !");
}

} // namespace
} // namespace boardload
