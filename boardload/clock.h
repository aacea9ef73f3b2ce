#pragma once
// The loader's time: a millisecond count for deadlines, calendar seconds for elapsed times, and
// the wakeup its waits sleep on. The steady clock for the programs, virtual time for the tests.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace boardload {

// What ends a wait before its deadline: input from the board (told by the link's input) or a
// cancel request (not from a signal handler). A wait reads generation() before it looks for
// input, and then sleeps until the generation moves on or its deadline passes, so that nothing
// told in between is missed. How it sleeps is the program's: across threads (ThreadWakeup), or
// on a page's one thread, where it must yield to the page instead of blocking.
class Wakeup {
public:
    virtual ~Wakeup() = default;
    virtual std::uint64_t generation() const = 0;
    virtual void notify() = 0;
    // Until the generation is no longer `seen`, or `until`.
    virtual void waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) = 0;

    // Ends every wait on this wakeup at once, and each one begun after it, until the request is
    // taken: the one who waits decides what the request means.
    virtual void requestCancel() = 0;
    virtual bool cancelRequested() const = 0;
    // True once for each request (requests that come before it is taken are one).
    virtual bool takeCancel() = 0;
};

// The desktop's wakeup: told from any thread (the MIDI system's input, the console's Ctrl-C
// guard), slept on by the loader's.
class ThreadWakeup final : public Wakeup {
public:
    std::uint64_t generation() const override;
    void notify() override;
    void waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) override;
    void requestCancel() override;
    bool cancelRequested() const override;
    bool takeCancel() override;

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::uint64_t count = 0;
    bool cancelled = false;
};

class Clock {
public:
    // The waits sleep on a ThreadWakeup, unless the clock brings a wakeup of its own.
    Clock();
    explicit Clock(std::unique_ptr<Wakeup> wakeup);
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    // A steady millisecond count for deadlines; it wraps around like the C library's clock().
    virtual std::uint32_t milliseconds() = 0;
    // Calendar time in whole seconds, for the elapsed times shown to the user.
    virtual std::int64_t calendarSeconds() = 0;

    // The waits that read this clock sleep on its wakeup.
    Wakeup& wakeup() { return *wake; }
    // Sleeps until the millisecond count passes `deadline` or the wakeup's generation is no
    // longer `seen` (input came, or a cancel request); returns at once when either is so already.
    virtual void waitUntil(std::uint32_t deadline, std::uint64_t seen);
    // When a clock that runs events at its readings (a simulated board's timeline) has its next
    // one due: a wait that does not sleep in waitUntil reads the clock again by then.
    virtual std::optional<std::chrono::steady_clock::time_point> nextEventAt() {
        return std::nullopt;
    }

private:
    std::unique_ptr<Wakeup> wake;
};

// Compares across the wrap of the millisecond count.
inline bool deadlinePassed(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) > 0;
}

class SteadyClock final : public Clock {
public:
    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override;
};

// Virtual time for tests and the in-process simulated board: every poll of milliseconds() moves
// time on by one poll step and runs the events that have come due, so a 40-second timeout passes
// in microseconds, deterministically. Single-threaded: events run on the polling thread, and a
// wait does not sleep (the wait's next reading of the clock moves time on).
class SimulatedClock final : public Clock {
public:
    using Event = std::function<void()>;

    explicit SimulatedClock(std::uint64_t pollStepMicros = 100,
                            std::int64_t calendarStart = 1'780'000'000);

    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override;
    void waitUntil(std::uint32_t, std::uint64_t) override {}

    std::uint64_t nowMicros() const { return now; }
    // Moves time on, running every event due up to the new time in time order.
    void advance(std::uint64_t micros);
    void at(std::uint64_t whenMicros, Event event);
    void after(std::uint64_t delayMicros, Event event) { at(now + delayMicros, std::move(event)); }
    bool hasPendingEvents() const { return !events.empty(); }

private:
    void runDue();

    std::uint64_t now = 0;
    std::uint64_t step;
    std::int64_t calendarBase;
    std::uint64_t sequence = 0; // keeps events of equal time in scheduling order
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, Event> events;
};

} // namespace boardload
