// One handler at a time in a window whose waits let the user's input in: what is dropped while
// a handler runs, and the cancel that goes through.

#include "boardload/input_guard.h"
#include "boardload/resources.h"
#include "testing/recording_dialog.h"
#include "testing/scripted_host.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boardload {
namespace {

using testing::RecordingDialog;

// The loader's window on a host whose handlers the user may interrupt: the Update button's
// handler runs `whileRunning` as if the user acted during its wait.
struct GuardedWindow {
    // Without the clock's wakeup there are no cancel requests.
    explicit GuardedWindow(bool tellsTheClock = true)
        : input(host, tellsTheClock ? &wakeup : nullptr) {
        dialog.onInit = [](DialogHost& h) {
            h.acceptDroppedFiles(true);
            h.appendSystemMenuEntry(0x10, text(Text::AboutMenuEntry));
        };
        host.open(dialog);
        host.comboAdd(1016, "first");
        host.comboAdd(1016, "second");
        dialog.onCommand = [this](int id) {
            if (id == IdUpdateButton && whileRunning) {
                busyInside = input.busy();
                whileRunning();
            }
        };
        dialog.calls.clear();
    }

    static constexpr int IdUpdateButton = 1008;

    ThreadWakeup wakeup;
    RecordingDialog dialog{IdLoaderDialog};
    testing::ScriptedHost host;
    InputGuard input;
    std::function<void()> whileRunning;
    bool busyInside = false;
};

TEST(InputGuard, InputWhileAHandlerRunsIsDropped) {
    GuardedWindow window;
    window.whileRunning = [&] {
        InputGuard& input = window.input;
        input.click(1025);
        input.choose(1016, 1);
        input.type(1011, "0x100");
        input.pressBackground();
        input.drop({"/tmp/a.tqp"});
        input.chooseSystemMenuEntry(0x10);
        EXPECT_FALSE(input.pressHelpKey());
        input.click(GuardedWindow::IdUpdateButton);
    };
    window.input.click(GuardedWindow::IdUpdateButton);
    EXPECT_TRUE(window.busyInside);
    EXPECT_FALSE(window.input.busy());
    EXPECT_EQ(window.dialog.calls, std::vector<std::string>{"click 1008"});
    EXPECT_EQ(window.host.comboSelection(1016), 0);
    EXPECT_EQ(window.host.controlText(1011), "");
}

TEST(InputGuard, InputOnceTheHandlerHasReturnedReachesTheDialog) {
    GuardedWindow window;
    window.whileRunning = [] {};
    window.input.click(GuardedWindow::IdUpdateButton);
    window.input.choose(1016, 1);
    window.input.type(1011, "0x100");
    window.input.pressBackground();
    window.input.drop({"/tmp/a.tqp"});
    EXPECT_TRUE(window.input.pressHelpKey());
    window.input.click(IdCancel);
    const std::vector<std::string> expected{"click 1008",      "select 1016", "background",
                                            "drop /tmp/a.tqp", "system 16",   "cancel"};
    EXPECT_EQ(window.dialog.calls, expected);
    EXPECT_EQ(window.host.controlText(1011), "0x100");
    EXPECT_EQ(window.host.endResult(), IdCancel);
}

struct CancelCase {
    const char* name;
    UpdatePhase phase;
    bool withWakeup;
    std::function<void(InputGuard&)> press;
    bool requested;
};

void PrintTo(const CancelCase& cancelCase, std::ostream* out) {
    *out << cancelCase.name;
}

class CancelWhileRunning : public ::testing::TestWithParam<CancelCase> {};

// The cancel goes through as a request that ends the wait, and the update's next poll takes it
// as the Escape key, once; the dialog itself is not cancelled.
TEST_P(CancelWhileRunning, IsARequestWithinAnUpdatesPhasesOnly) {
    const CancelCase& c = GetParam();
    GuardedWindow window(c.withWakeup);
    bool requested = false;
    PendingMessage polled = PendingMessage::Other;
    PendingMessage polledAgain = PendingMessage::Other;
    window.whileRunning = [&] {
        window.input.phaseChanged(c.phase);
        c.press(window.input);
        requested = window.wakeup.takeCancel();
        polled = window.input.takeOneMessage();
        polledAgain = window.input.takeOneMessage();
        window.input.phaseChanged(UpdatePhase::None);
    };
    window.input.click(GuardedWindow::IdUpdateButton);
    EXPECT_EQ(requested, c.requested);
    EXPECT_EQ(polled, c.requested ? PendingMessage::EscapeKey : PendingMessage::None);
    EXPECT_EQ(polledAgain, PendingMessage::None);
    EXPECT_EQ(window.dialog.calls, std::vector<std::string>{"click 1008"});
    EXPECT_EQ(window.host.endResult(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, CancelWhileRunning,
    ::testing::Values(CancelCase{"EscapeInTheDownload", UpdatePhase::Download, true,
                                 [](InputGuard& input) { input.cancel(); }, true},
                      CancelCase{"TheCancelButtonInTheErasure", UpdatePhase::Erasure, true,
                                 [](InputGuard& input) { input.click(IdCancel); }, true},
                      CancelCase{"OutsideAnUpdate", UpdatePhase::None, true,
                                 [](InputGuard& input) { input.cancel(); }, false},
                      CancelCase{"WithoutAClockToTell", UpdatePhase::Download, false,
                                 [](InputGuard& input) { input.cancel(); }, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(InputGuard, TheEndOfTheUpdateDropsARequestNotYetPolled) {
    GuardedWindow window;
    window.whileRunning = [&] {
        window.input.phaseChanged(UpdatePhase::RestartWait);
        window.input.cancel();
        window.input.phaseChanged(UpdatePhase::None);
    };
    window.input.click(GuardedWindow::IdUpdateButton);
    EXPECT_EQ(window.input.takeOneMessage(), PendingMessage::None);
}

} // namespace
} // namespace boardload
