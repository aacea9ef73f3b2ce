#pragma once
// The loader's clock in a web page. The page has one thread, which must never block: a wait
// yields to the page's event loop (emscripten's ASYNCIFY unwinds the loader's stack and rewinds
// it later) and resumes when the page's callbacks tell of input or a cancel request, or when
// its deadline passes. Meanwhile the page paints, and takes its events and timers.
//
// Only one wait yields at a time; while it does, the page may call into the module, but nothing
// it calls may wait.

#include "boardload/clock.h"

#include <chrono>
#include <cstdint>

namespace web {

// Told and slept on by the page's one thread: no lock. Its sleep ends as soon as notify()
// comes from a callback of the page (MIDI input, a Cancel button).
class BrowserWakeup final : public boardload::Wakeup {
public:
    std::uint64_t generation() const override { return count; }
    void notify() override;
    void waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) override;
    void requestCancel() override;
    bool cancelRequested() const override { return cancelled; }
    bool takeCancel() override;

private:
    std::uint64_t count = 0;
    bool cancelled = false;
};

// Reads its time from a source (a SteadyClock, whose steady_clock emscripten reads from the
// page's performance.now(), and the calendar; or a simulated board's real-time timeline, whose
// events run at each reading) and sleeps on a BrowserWakeup, no longer than until the source's
// next event.
// For a face's own loop that waits for the user's input, which no cancel request ends: the page's
// event loop runs until a callback of the page calls wakeSleeper() or the time has passed.
void sleepUntilWoken(std::chrono::milliseconds most);
void wakeSleeper();

class BrowserClock final : public boardload::Clock {
public:
    explicit BrowserClock(boardload::Clock& timeSource);

    std::uint32_t milliseconds() override { return source.milliseconds(); }
    std::int64_t calendarSeconds() override { return source.calendarSeconds(); }
    void waitUntil(std::uint32_t deadline, std::uint64_t seen) override;

private:
    boardload::Clock& source;
};

} // namespace web
