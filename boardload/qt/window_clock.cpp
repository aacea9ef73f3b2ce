#include "window_clock.h"

#include "deferred_poll.h"
#include "display_pace.h"

namespace boardload::qt {

std::uint32_t WindowClock::milliseconds() {
    DeferredPoll::ofApplication().runAsked();
    DisplayPace::ofApplication().catchUpInWait();
    return source.milliseconds();
}

} // namespace boardload::qt
