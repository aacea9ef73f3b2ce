#pragma once
// The clock of the loader's window. The loader's waits run the window's event loop until the
// board's input, a cancel request or the deadline ends them, so that the window paints, moves
// and takes Escape while the loader waits for the board. A reading of the clock a frame after the
// last event pass makes one too, for work that waits elsewhere (a serial port's reads).

#include "framework.h"

#include <QEventLoop>
#include <chrono>

namespace boardload::qt {

class WindowClock final : public Clock {
public:
    static constexpr std::chrono::milliseconds Frame{16};

    explicit WindowClock(Clock& timeSource) : source(timeSource) {}

    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override { return source.calendarSeconds(); }
    void waitUntil(std::uint32_t deadline, std::uint64_t seen) override;

private:
    void takeEvents(QEventLoop::ProcessEventsFlags flags);

    Clock& source;
    std::chrono::steady_clock::time_point lastPass;
    // An event handler that reads the clock or waits must not start a pass inside the pass.
    bool inPass = false;
};

} // namespace boardload::qt
