#include "window_clock.h"

#include "display_pace.h"

namespace boardload::qt {

std::uint32_t WindowClock::milliseconds() {
    DisplayPace::ofApplication().catchUp();
    return source.milliseconds();
}

} // namespace boardload::qt
