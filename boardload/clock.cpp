/*
 * Implements the sleeping and waking of the loader's waits, and the two clocks they read. A waiter
 * notes the generation, looks for input and then sleeps; a notify in between has moved the count,
 * so the sleep ends at once. The simulated clock instead moves its time on with each reading and
 * runs due events on the reading thread.
 */
#include "boardload/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace boardload {

std::uint64_t ThreadWakeup::generation() const {
    const std::lock_guard held(lock);
    return count;
}

void ThreadWakeup::notify() {
    {
        const std::lock_guard held(lock);
        ++count;
    }
    changed.notify_all();
}

void ThreadWakeup::requestCancel() {
    {
        const std::lock_guard held(lock);
        cancelled = true;
    }
    // Called with the lock released, since notify takes the same mutex, which is not recursive.
    notify();
}

bool ThreadWakeup::cancelRequested() const {
    const std::lock_guard held(lock);
    return cancelled;
}

bool ThreadWakeup::takeCancel() {
    const std::lock_guard held(lock);
    return std::exchange(cancelled, false);
}

void ThreadWakeup::waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) {
    std::unique_lock held(lock);
    // The condition is tested before the first sleep and after each wakeup, so an earlier notify
    // or a pending cancel returns at once and a spurious wakeup sleeps on.
    changed.wait_until(held, until, [&] { return count != seen || cancelled; });
}

Clock::Clock() : Clock(std::make_unique<ThreadWakeup>()) {}

Clock::Clock(std::unique_ptr<Wakeup> wakeup) : wake(std::move(wakeup)) {}

void Clock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    // The signed difference holds across the wrap: with the count at 4294967294 and a deadline of
    // 5, left is 7.
    const auto left = static_cast<std::int32_t>(deadline - milliseconds());
    if (left < 0) {
        return;
    }
    // One millisecond more: the count moves on within its millisecond.
    wake->waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(left + 1), seen);
}

std::uint32_t SteadyClock::milliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::int64_t SteadyClock::calendarSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

SimulatedClock::SimulatedClock(std::uint64_t pollStepMicros, std::int64_t calendarStart)
    : step(pollStepMicros), calendarBase(calendarStart) {}

std::uint32_t SimulatedClock::milliseconds() {
    advance(step);
    return static_cast<std::uint32_t>(now / 1000);
}

std::int64_t SimulatedClock::calendarSeconds() {
    return calendarBase + static_cast<std::int64_t>(now / 1'000'000);
}

void SimulatedClock::advance(std::uint64_t micros) {
    // Time stops at each event's due moment, so an event that reads now or calls after() counts
    // from there and not from the target.
    const std::uint64_t target = now + micros;
    // An event may schedule further events; those due before the target run in this advance.
    while (!events.empty() && events.begin()->first.first <= target) {
        now = std::max(now, events.begin()->first.first);
        runDue();
    }
    // An event may itself have polled the clock past the target; time must not go back.
    now = std::max(now, target);
}

void SimulatedClock::at(std::uint64_t whenMicros, Event event) {
    events.emplace(std::make_pair(whenMicros, sequence++), std::move(event));
}

void SimulatedClock::runDue() {
    while (!events.empty() && events.begin()->first.first <= now) {
        // Taken out of the queue before it runs: the event may add others or poll the clock, which
        // comes back here and would run it a second time.
        Event event = std::move(events.begin()->second);
        events.erase(events.begin());
        event();
    }
}

} // namespace boardload
