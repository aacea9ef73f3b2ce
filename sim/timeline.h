#pragma once
// Where the simulated board's time passes: virtual time on a SimulatedClock (deterministic, for
// the core's tests) or real time (for a person watching an upload, and for `tonquill sim`). The
// board and its transports schedule everything through a Timeline, so they are written once.

#include "boardload/clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace sim {

class Timeline {
public:
    using Event = std::function<void()>;
    virtual ~Timeline() = default;
    virtual std::uint64_t nowMicros() = 0;
    // Runs the event on the thread that drives the timeline once the delay has passed.
    virtual void after(std::uint64_t delayMicros, Event event) = 0;
    // Lets up to `micros` pass, running what comes due; used where a real port would block for a
    // moment (a drain).
    virtual void idle(std::uint64_t micros) = 0;
};

// Events scheduled through a scope are dropped once the scope is gone, so an object may die
// while its messages are still in flight on a clock that lives on.
class EventScope {
public:
    EventScope() : alive(std::make_shared<bool>(true)) {}
    ~EventScope() { *alive = false; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

    Timeline::Event guard(Timeline::Event event) const {
        return [token = std::weak_ptr<bool>(alive), event = std::move(event)] {
            if (auto still = token.lock(); still && *still) {
                event();
            }
        };
    }

private:
    std::shared_ptr<bool> alive;
};

// Virtual time: the loader's polls of the SimulatedClock move time on and run the events.
class VirtualTimeline final : public Timeline {
public:
    explicit VirtualTimeline(boardload::SimulatedClock& simulatedClock) : clock(simulatedClock) {}
    std::uint64_t nowMicros() override { return clock.nowMicros(); }
    void after(std::uint64_t delayMicros, Event event) override {
        clock.after(delayMicros, std::move(event));
    }
    void idle(std::uint64_t micros) override { clock.advance(micros); }

private:
    boardload::SimulatedClock& clock;
};

// Real time, driven by whoever reads it. As a Clock it runs the due events at every reading of
// milliseconds() and sleeps in a wait until the next one is due, so the loader's waits deliver
// the board's bytes on the loader's own thread; `tonquill sim` drives it from its event loop with
// runDue() and nextDueIn(). One thread only.
class RealTimeline final : public Timeline, public boardload::Clock {
public:
    RealTimeline();

    std::uint64_t nowMicros() override;
    void after(std::uint64_t delayMicros, Event event) override;
    void idle(std::uint64_t micros) override;

    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override;
    void waitUntil(std::uint32_t deadline, std::uint64_t seen) override;
    std::optional<std::chrono::steady_clock::time_point> nextEventAt() override;

    void runDue();
    // Microseconds until the next event is due (0 when one is due now); false without events.
    bool nextDueIn(std::uint64_t& micros);

private:
    // Until `micros` on this timeline or the next event, whichever comes first.
    void sleepUntil(std::uint64_t micros, std::uint64_t seen);

    std::uint64_t start;
    std::uint64_t sequence = 0;
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, Event> events;
};

} // namespace sim
