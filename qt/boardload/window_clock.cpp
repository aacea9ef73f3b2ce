#include "qt/boardload/window_clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <utility>

namespace boardload::qt {

void WindowClock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    using std::chrono::steady_clock;
    for (;;) {
        // The reading runs what the time source has come due.
        auto left = static_cast<std::int32_t>(deadline - milliseconds());
        // Even a deadline that passed while the caller was on its way here (a serial poll's
        // millisecond that ticked over) is a place where the loader has nothing to do.
        if (wakeup().generation() == seen) {
            takeEventsOnceAFrame();
            left = static_cast<std::int32_t>(deadline - milliseconds());
        }
        if (left < 0 || wakeup().generation() != seen) {
            return;
        }
        // One millisecond more: the count moves on within its millisecond.
        steady_clock::time_point wakeAt = steady_clock::now() + std::chrono::milliseconds(left + 1);
        if (!inPass) {
            wakeAt = std::min(wakeAt, lastPass + Frame);
        }
        if (const auto next = source.nextEventAt()) {
            wakeAt = std::min(wakeAt, *next);
        }
        wakeup().waitUntil(wakeAt, seen);
    }
}

void WindowClock::takeEventsOnceAFrame() {
    if (inPass || std::chrono::steady_clock::now() - lastPass < Frame) {
        return;
    }
    inPass = true;
    QCoreApplication::processEvents();
    inPass = false;
    lastPass = std::chrono::steady_clock::now();
}

} // namespace boardload::qt
