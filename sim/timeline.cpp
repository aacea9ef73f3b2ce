/*
 * Keeps a queue of callbacks timed against the steady clock and runs them on whichever thread
 * reads or waits on the timeline. Times are microseconds since construction. The queue is ordered
 * by due time and then by a running number, so events due in the same microsecond run in the order
 * they were scheduled. The waits sleep until their own limit or the next event, whichever is
 * earlier, and then run what has come due.
 */
#include "sim/timeline.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace sim {

namespace {

std::uint64_t steadyMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

std::chrono::steady_clock::time_point steadyAt(std::uint64_t micros) {
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(micros));
}

} // namespace

RealTimeline::RealTimeline() : start(steadyMicros()) {}

std::uint64_t RealTimeline::nowMicros() {
    return steadyMicros() - start;
}

void RealTimeline::after(std::uint64_t delayMicros, Event event) {
    events.emplace(std::make_pair(nowMicros() + delayMicros, sequence++), std::move(event));
}

void RealTimeline::idle(std::uint64_t micros) {
    const std::uint64_t until = nowMicros() + micros;
    runDue();
    // A sleep may end early for an event, so the loop goes on until the full time has passed.
    while (nowMicros() < until) {
        sleepUntil(until, wakeup().generation());
        runDue();
    }
}

// Sleeps at most once and may return before the deadline when an event comes due first, so the
// caller has to look at the time again.
void RealTimeline::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    runDue();
    // The signed difference stays right when the 32-bit count wraps: deadline 5 at count
    // 4294967290 leaves 11 ms. A deadline already past comes out negative and does not sleep.
    const auto left = static_cast<std::int32_t>(deadline - milliseconds());
    if (left >= 0) {
        // One millisecond more: the count moves on within its millisecond.
        sleepUntil(nowMicros() + (static_cast<std::uint64_t>(left) + 1) * 1000, seen);
        runDue();
    }
}

void RealTimeline::sleepUntil(std::uint64_t micros, std::uint64_t seen) {
    std::uint64_t next = 0;
    if (nextDueIn(next)) {
        micros = std::min(micros, nowMicros() + next);
    }
    wakeup().waitUntil(steadyAt(start + micros), seen);
}

std::optional<std::chrono::steady_clock::time_point> RealTimeline::nextEventAt() {
    if (events.empty()) {
        return std::nullopt;
    }
    return steadyAt(start + events.begin()->first.first);
}

std::uint32_t RealTimeline::milliseconds() {
    runDue();
    return static_cast<std::uint32_t>(nowMicros() / 1000);
}

std::int64_t RealTimeline::calendarSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

void RealTimeline::runDue() {
    // An event may schedule further events, so the earliest one is looked up afresh every time.
    while (!events.empty() && events.begin()->first.first <= nowMicros()) {
        // Taken out of the map before it is called, so an event that reads milliseconds(), and so
        // comes back here, does not run itself again.
        auto node = events.extract(events.begin());
        node.mapped()();
    }
}

bool RealTimeline::nextDueIn(std::uint64_t& micros) {
    if (events.empty()) {
        return false;
    }
    const std::uint64_t due = events.begin()->first.first;
    const std::uint64_t now = nowMicros();
    // An overdue event gives 0, where the unsigned subtraction would wrap to a huge wait.
    micros = due > now ? due - now : 0;
    return true;
}

} // namespace sim
