#pragma once
// The clock of the loader's window. The loader waits for the board by reading its clock in a
// loop, with no event loop running; reading it here also makes the event pass the loader's last
// poll asked for, and paints what changed in the window meanwhile (at most once a frame), so a
// text set just before a long wait shows during it.

#include "framework.h"

namespace boardload::qt {

class WindowClock final : public Clock {
public:
    explicit WindowClock(Clock& timeSource) : source(timeSource) {}

    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override { return source.calendarSeconds(); }

private:
    Clock& source;
};

} // namespace boardload::qt
