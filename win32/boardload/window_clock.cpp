#include "win32/boardload/window_clock.h"

#include "win32/boardload/dialog_messages.h"

#include <algorithm>
#include <memory>

namespace boardload::win32 {

WindowClock::WindowClock(Clock& timeSource)
    : Clock(std::make_unique<EventWakeup>()), source(timeSource) {}

EventWakeup& WindowClock::event() {
    return static_cast<EventWakeup&>(wakeup());
}

void WindowClock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    using std::chrono::steady_clock;
    for (;;) {
        // The reading runs what the time source has come due.
        auto left = static_cast<std::int32_t>(deadline - milliseconds());
        // Even a deadline that passed on the caller's way here is a place where the loader has
        // nothing to do.
        if (wakeup().generation() == seen) {
            runMessagesOnceAFrame();
            left = static_cast<std::int32_t>(deadline - milliseconds());
        }
        if (left < 0 || wakeup().generation() != seen || wakeup().cancelRequested()) {
            return;
        }
        // One millisecond more: the count moves on within its millisecond.
        steady_clock::time_point wakeAt = steady_clock::now() + std::chrono::milliseconds(left + 1);
        if (const auto next = source.nextEventAt()) {
            wakeAt = std::min(wakeAt, *next);
        }
        const steady_clock::time_point nextPass = lastPass + Frame;
        if (inPass || wakeAt <= nextPass) {
            event().waitUntil(wakeAt, seen);
        } else {
            // Until the frame is over messages wait; after it they end the sleep.
            event().waitUntil(nextPass, seen);
            if (wakeup().generation() == seen) {
                event().waitForMessagesUntil(wakeAt, seen);
            }
        }
    }
}

void WindowClock::runMessagesOnceAFrame() {
    if (inPass || std::chrono::steady_clock::now() - lastPass < Frame) {
        return;
    }
    inPass = true;
    runPendingMessages();
    inPass = false;
    lastPass = std::chrono::steady_clock::now();
}

} // namespace boardload::win32
