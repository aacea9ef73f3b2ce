#include "timeline.h"

#include <chrono>
#include <ctime>

namespace sim {

namespace {

std::uint64_t steadyMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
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
    do {
        runDue();
    } while (nowMicros() < until);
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
    micros = due > now ? due - now : 0;
    return true;
}

} // namespace sim
