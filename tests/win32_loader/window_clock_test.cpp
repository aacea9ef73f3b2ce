// The Win32 window's clock: a wait sleeps on its event until input comes, a cancel is asked for,
// or its deadline passes, and runs the thread's messages meanwhile.

#include "win32/boardload/window_clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace boardload::win32 {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

int ticks = 0;
void CALLBACK countTick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
}

TEST(WindowClockWaits, AWaitWithoutInputRunsTheMessagesUntilItsDeadline) {
    SteadyClock time;
    WindowClock clock(time);
    ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, countTick);
    const auto start = steady_clock::now();
    clock.waitUntil(clock.milliseconds() + 300, clock.wakeup().generation());
    const auto waited = steady_clock::now() - start;
    KillTimer(nullptr, timer);
    EXPECT_GE(waited, milliseconds(300));
    // The timer's messages ran in the wait, several frames' worth.
    EXPECT_GE(ticks, 5);
}

// What ends a wait before its deadline, told from another thread as the MIDI input and a
// cancel are.
TEST(WindowClockWaits, InputAndACancelEndTheWaitAtOnce) {
    SteadyClock time;
    WindowClock clock(time);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "input");
        const std::uint64_t seen = clock.wakeup().generation();
        std::thread teller([&] {
            std::this_thread::sleep_for(milliseconds(50));
            cancel ? clock.wakeup().requestCancel() : clock.wakeup().notify();
        });
        const auto start = steady_clock::now();
        clock.waitUntil(clock.milliseconds() + 10'000, seen);
        const auto waited = steady_clock::now() - start;
        teller.join();
        EXPECT_LT(waited, milliseconds(2'000));
        EXPECT_EQ(clock.wakeup().takeCancel(), cancel);
    }
    // A cancel asked for before a wait begins ends it at once, until it is taken.
    clock.wakeup().requestCancel();
    const auto start = steady_clock::now();
    clock.waitUntil(clock.milliseconds() + 10'000, clock.wakeup().generation());
    EXPECT_LT(steady_clock::now() - start, milliseconds(2'000));
    EXPECT_TRUE(clock.wakeup().takeCancel());
}

} // namespace
} // namespace boardload::win32
