#include "window_clock.h"

#include "deferred_poll.h"
#include "display_pace.h"

#include <algorithm>

namespace boardload::qt {

std::uint32_t WindowClock::milliseconds() {
    DeferredPoll::ofApplication().runAsked();
    DisplayPace::ofApplication().catchUpInWait();
    return source.milliseconds();
}

void WindowClock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    constexpr std::chrono::milliseconds frame = DisplayPace::Frame;
    for (;;) {
        const auto left = static_cast<std::int32_t>(deadline - milliseconds());
        if (left < 0 || wakeup().generation() != seen) {
            return;
        }
        const auto slice = std::min(std::chrono::milliseconds(left + 1), frame);
        wakeup().waitUntil(std::chrono::steady_clock::now() + slice, seen);
    }
}

} // namespace boardload::qt
