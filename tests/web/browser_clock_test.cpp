// The browser's clock under node, whose event loop stands in for the page's: a wait yields to
// the loop until its deadline, a notify or a cancel request from a timer's callback, and uses
// next to no processor time meanwhile; the loader's identity wait on the simulated board in
// real time, through the clock, over MIDI and serial.

#include "boardload/protocol.h"
#include "sim/in_process_board.h"
#include "web/browser_clock.h"

#include <chrono>
#include <gtest/gtest.h>

extern "C" {
void tq_test_call_later(double milliseconds, void (*callback)());
double tq_test_processor_milliseconds();
}

namespace web {
namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock;

// A wait that spun would use about as much processor time as it lasted.
constexpr double SleepingShare = 0.2;

// What a timer's callback does to the wakeup of the wait under way.
enum class FromTimer { Nothing, Notify, Cancel };

boardload::Wakeup* wakeupOfTheWait = nullptr;

void tellTheWait() {
    wakeupOfTheWait->notify();
}

void cancelTheWait() {
    wakeupOfTheWait->requestCancel();
}

struct WaitCase {
    const char* name;
    FromTimer fromTimer;
    std::uint32_t waitMs;
    std::chrono::milliseconds atLeast;
    std::chrono::milliseconds below;
};

void PrintTo(const WaitCase& waitCase, std::ostream* out) {
    *out << waitCase.name;
}

class BrowserWait : public ::testing::TestWithParam<WaitCase> {
protected:
    boardload::SteadyClock steady;
    BrowserClock clock{steady};
};

TEST_P(BrowserWait, EndsOnItsDeadlineANotifyOrACancelRequestAndSleepsMeanwhile) {
    const WaitCase& c = GetParam();
    wakeupOfTheWait = &clock.wakeup();
    if (c.fromTimer != FromTimer::Nothing) {
        tq_test_call_later(100, c.fromTimer == FromTimer::Notify ? tellTheWait : cancelTheWait);
    }
    const std::uint64_t seen = clock.wakeup().generation();
    const std::uint32_t deadline = clock.milliseconds() + c.waitMs;
    const auto start = SteadyTime::now();
    const double processorBefore = tq_test_processor_milliseconds();
    clock.waitUntil(deadline, seen);
    const auto took = std::chrono::duration<double, std::milli>(SteadyTime::now() - start);
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.below);
    EXPECT_LT(tq_test_processor_milliseconds() - processorBefore, SleepingShare * took.count());
    EXPECT_EQ(clock.wakeup().generation() != seen, c.fromTimer != FromTimer::Nothing);
    EXPECT_EQ(boardload::deadlinePassed(clock.milliseconds(), deadline),
              c.fromTimer == FromTimer::Nothing);
    EXPECT_EQ(clock.wakeup().takeCancel(), c.fromTimer == FromTimer::Cancel);
    EXPECT_FALSE(clock.wakeup().cancelRequested()) << "taken once";
}

// Node counts a timer from its loop's time, taken when the loop last turned: the 100 ms timer
// may come a little before 100 ms of the steady clock have passed.
INSTANTIATE_TEST_SUITE_P(
    Ends, BrowserWait,
    ::testing::Values(WaitCase{"OnTheDeadline", FromTimer::Nothing, 300, 300ms, 800ms},
                      WaitCase{"OnANotifyFromATimer", FromTimer::Notify, 10'000, 90ms, 1000ms},
                      WaitCase{"OnACancelRequestFromATimer", FromTimer::Cancel, 10'000, 90ms,
                               1000ms}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BrowserWaitTest, ANotificationBeforeTheWaitIsNotMissed) {
    boardload::SteadyClock steady;
    BrowserClock clock(steady);
    const std::uint64_t seen = clock.wakeup().generation();
    clock.wakeup().notify();
    const auto start = SteadyTime::now();
    clock.waitUntil(clock.milliseconds() + 5000, seen);
    EXPECT_LT(SteadyTime::now() - start, 1s);
}

// The desktop's input thread fills the ring while the loader is busy; the page's input waits
// among its tasks until the page turns.
TEST(BrowserWaitTest, InputThatCameWhileThePageWasBusyIsTakenBeforeTheWaitGivesUp) {
    boardload::SteadyClock steady;
    BrowserClock clock(steady);
    wakeupOfTheWait = &clock.wakeup();
    const std::uint64_t seen = clock.wakeup().generation();
    const std::uint32_t deadline = clock.milliseconds() + 20;
    tq_test_call_later(0, tellTheWait);
    // Busy past the deadline, without a turn of the event loop.
    const auto busyUntil = SteadyTime::now() + 60ms;
    while (SteadyTime::now() < busyUntil) {
    }
    clock.waitUntil(deadline, seen);
    EXPECT_NE(clock.wakeup().generation(), seen);
}

struct LinkCase {
    const char* name;
    std::uint32_t selector;
};

void PrintTo(const LinkCase& linkCase, std::ostream* out) {
    *out << linkCase.name;
}

class BrowserIdentity : public ::testing::TestWithParam<LinkCase> {};

// The board's answer comes from its timeline's events, which the clock's readings run: the
// wait must wake for them in time.
TEST_P(BrowserIdentity, TheIdentityWaitOnTheSimulatedBoardInRealTimeEndsOnTheReply) {
    sim::InProcessBoard bench(sim::InProcessOptions{
        .midiSpeed = sim::LinkSpeed::midiCable(), .serialAtLineRate = true, .realTime = true});
    BrowserClock clock(bench.clock());
    boardload::BoardLink link({bench.midi(), bench.serial(), clock});
    ASSERT_TRUE(link.Open(GetParam().selector, boardload::SpeedStandard));
    ASSERT_TRUE(link.AllocSysExBuffers());
    const auto start = SteadyTime::now();
    boardload::BoardIdentity identity;
    EXPECT_TRUE(boardload::RequestIdentity(link, identity));
    EXPECT_EQ(identity, (boardload::BoardIdentity{0x87, 0x05, 0x07, 0x312E3035}));
    EXPECT_LT(SteadyTime::now() - start, 390ms) << "before the identity wait's deadline";
}

INSTANTIATE_TEST_SUITE_P(Links, BrowserIdentity,
                         ::testing::Values(LinkCase{"Midi", boardload::makeMidiSelector(0, 0)},
                                           LinkCase{"Serial", boardload::makeSerialSelector(1)}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace web
