/*
 * Clicks the window's reboot button over recording MIDI devices and compares what was sent, what
 * the user was shown and the outcome kept in the session. Faults are set up after the window has
 * opened, because opening it already talks to the board to detect it.
 */
#include "boardload/protocol.h"
#include "tests/loader_tools/buffer_shortage.h"
#include "tests/loader_tools/window_fixture.h"

#include <gmock/gmock.h>
#include <vector>

namespace boardload {
namespace {

using Reboot = WindowFixture;

TEST_F(Reboot, SendsTheRequestAsOneBlockAndWaitsForNothing) {
    openWindow();
    // Read after openWindow, so that time spent on detection does not count towards the 200 ms.
    const std::uint64_t start = clock.nowMicros();
    host.click(IdRebootButton);

    const test::Bytes request(RebootRequest.begin(), RebootRequest.end());
    EXPECT_EQ(midi.sentLong, std::vector<test::Bytes>{request});
    // Spells out the nine bytes, so that a change to RebootRequest itself fails here; the check on
    // sentLong compares only with that constant.
    EXPECT_EQ(request, (test::Bytes{0xB0, 0x63, 0x37, 0xB0, 0x62, 0x52, 0xB0, 0x06, 0x23}));
    EXPECT_TRUE(midi.sentShort.empty());
    // The link is open around the request only, and the board gets time to settle.
    EXPECT_THAT(midi.events, ::testing::UnorderedElementsAre("open out 0", "open in 0",
                                                             "close in 0", "close out 0"));
    EXPECT_GE(clock.nowMicros() - start, 200'000u);
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(window->session().rebootResult, Outcome::RebootSent);
}

TEST_F(Reboot, AnInterfaceThatCannotOpenIsReportedAndNothingIsSent) {
    openWindow();
    midi.busyOutputs = {0};
    host.click(IdRebootButton);

    EXPECT_TRUE(midi.sentLong.empty());
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text,
              "Unable to open specified communication device.\nTry an other one.");
    EXPECT_EQ(host.boxes()[0].caption, "Error");
    EXPECT_EQ(host.boxes()[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(midi.inputOpen());
    EXPECT_EQ(window->session().rebootResult, Outcome::LinkFailed);
}

TEST_F(Reboot, AFailedSendGoesUnreported) {
    openWindow();
    midi.sendsFail = true;
    host.click(IdRebootButton);
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_FALSE(midi.inputOpen());
    // RebootSent says that the request was handed to the link, not that the device took it.
    EXPECT_EQ(window->session().rebootResult, Outcome::RebootSent) << "the send is not examined";
}

// The Qt program builds its window, and the window its link, before the window's host exists.
TEST_F(Reboot, ABufferShortageIsShownOverAWindowBuiltBeforeItsHost) {
    // Unlike the fixture's systems this names no host, so the message box has to reach the one
    // that opens the dialog later.
    LinkSystems withoutHost{midi, serial, clock};
    LoaderDialog loader(withoutHost, files);
    host.open(loader);
    {
        // Created after the window is open and gone before the checks, so of this test's steps
        // just the click runs under the shortage.
        const testing::BufferShortage shortage;
        host.click(IdRebootButton);
    }
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, "not enough memory for sys ex buffer");
    EXPECT_EQ(host.boxes()[0].caption, "");
    EXPECT_EQ(host.boxes()[0].icon, MessageIcon::Error);
    EXPECT_EQ(loader.session().rebootResult, Outcome::TransferFailed);
}

} // namespace
} // namespace boardload
