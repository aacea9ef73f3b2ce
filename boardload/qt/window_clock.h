#pragma once
// The clock of the loader's window. The loader waits for the board with no event loop running;
// reading the clock here also makes the event pass the loader's last poll asked for, and paints
// what changed in the window meanwhile (at most once a frame), so a text set just before a long
// wait shows during it. A wait sleeps a frame at a time at most, to do the same between.

#include "framework.h"

namespace boardload::qt {

class WindowClock final : public Clock {
public:
    explicit WindowClock(Clock& timeSource) : source(timeSource) {}

    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override { return source.calendarSeconds(); }
    void waitUntil(std::uint32_t deadline, std::uint64_t seen) override;

private:
    Clock& source;
};

} // namespace boardload::qt
