#pragma once
// The clock of the loader's windows. A wait sleeps on the Win32 event of its wakeup, and runs the
// window's messages at most once a display frame, so that the window paints, moves and takes
// Escape (a cancel request, which ends the wait) while the loader waits for the board. Within a
// frame of the last pass it sleeps on the event alone; after that on the event and the messages,
// so that an idle wait costs nothing and a message is taken when it comes. The messages are run
// only where the loader has nothing to do (before it sleeps), never between an answer and the
// next packet.

#include "boardload/clock.h"
#include "win32/boardload/event_wakeup.h"

#include <chrono>

namespace boardload::win32 {

class WindowClock final : public Clock {
public:
    static constexpr std::chrono::milliseconds Frame{16};

    explicit WindowClock(Clock& timeSource);

    std::uint32_t milliseconds() override { return source.milliseconds(); }
    std::int64_t calendarSeconds() override { return source.calendarSeconds(); }
    void waitUntil(std::uint32_t deadline, std::uint64_t seen) override;

private:
    // A pass of the window's messages, unless one was made within the last frame.
    void runMessagesOnceAFrame();
    EventWakeup& event();

    Clock& source;
    std::chrono::steady_clock::time_point lastPass;
    // A message handler that reads the clock or waits must not start a pass inside the pass.
    bool inPass = false;
};

} // namespace boardload::win32
