#pragma once
// The clock of the loader's window. A wait sleeps on the link's wakeup, as everywhere, and takes
// the window's events once a display frame, so that the window paints, moves and takes Escape
// (a cancel request, which ends the wait) while the loader waits for the board. Waking the
// thread through the event loop instead costs every answer a further dispatch, which on JACK
// lost a period on many packets. The events are taken only where the loader has nothing to do
// (before it sleeps, a serial read that found nothing too), never between an answer and the
// next packet.

#include "boardload/clock.h"

#include <chrono>

namespace boardload::qt {

class WindowClock final : public Clock {
public:
    static constexpr std::chrono::milliseconds Frame{16};

    explicit WindowClock(Clock& timeSource) : source(timeSource) {}

    std::uint32_t milliseconds() override { return source.milliseconds(); }
    std::int64_t calendarSeconds() override { return source.calendarSeconds(); }
    void waitUntil(std::uint32_t deadline, std::uint64_t seen) override;

private:
    // A pass of the window's events, unless one was made within the last frame.
    void takeEventsOnceAFrame();

    Clock& source;
    std::chrono::steady_clock::time_point lastPass;
    // An event handler that reads the clock or waits must not start a pass inside the pass.
    bool inPass = false;
};

} // namespace boardload::qt
