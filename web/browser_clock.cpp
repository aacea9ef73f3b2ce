#include "web/browser_clock.h"

#include <algorithm>
#include <memory>
#include <utility>

// The page's side of the sleep (browser_clock.js): a timer, or a wake from a callback.
extern "C" {
void tq_sleep_until_woken(double milliseconds);
void tq_wake_sleeper();
}

namespace web {

void BrowserWakeup::notify() {
    ++count;
    tq_wake_sleeper();
}

void BrowserWakeup::waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) {
    using std::chrono::steady_clock;
    while (count == seen && !cancelled) {
        const auto left = std::chrono::duration<double, std::milli>(until - steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        tq_sleep_until_woken(left.count());
    }
}

void BrowserWakeup::requestCancel() {
    cancelled = true;
    notify();
}

bool BrowserWakeup::takeCancel() {
    return std::exchange(cancelled, false);
}

void sleepUntilWoken(std::chrono::milliseconds most) {
    tq_sleep_until_woken(static_cast<double>(most.count()));
}

void wakeSleeper() {
    tq_wake_sleeper();
}

BrowserClock::BrowserClock(boardload::Clock& timeSource)
    : Clock(std::make_unique<BrowserWakeup>()), source(timeSource) {}

void BrowserClock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    using std::chrono::steady_clock;
    bool lastTurnTaken = false;
    for (;;) {
        // The reading runs what the time source has come due.
        const auto left = static_cast<std::int32_t>(deadline - milliseconds());
        if (wakeup().generation() != seen) {
            return;
        }
        if (left < 0) {
            // Input that came while the page was busy still waits among the page's tasks, where
            // an input thread would have put it in the ring by now: one more turn delivers it.
            if (lastTurnTaken) {
                return;
            }
            lastTurnTaken = true;
            sleepUntilWoken(std::chrono::milliseconds(0));
            continue;
        }
        // One millisecond more: the count moves on within its millisecond.
        steady_clock::time_point wakeAt = steady_clock::now() + std::chrono::milliseconds(left + 1);
        if (const auto next = source.nextEventAt()) {
            wakeAt = std::min(wakeAt, *next);
        }
        wakeup().waitUntil(wakeAt, seen);
    }
}

} // namespace web
