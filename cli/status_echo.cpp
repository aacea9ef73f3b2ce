/*
 * Thins out a stream of status texts by comparing each with the last one seen, whether written or
 * held.
 */
#include "cli/status_echo.h"

#include <utility>

namespace tonquill {

namespace {

constexpr std::uint32_t updateIntervalMs = 1000;

} // namespace

StatusEcho::StatusEcho(boardload::Clock& clock_, Write write_)
    : clock(clock_), write(std::move(write_)) {}

void StatusEcho::follow(const std::string& text, boardload::UpdatePhase phase) {
    const std::string& previous = holding ? held : written;
    if (text == previous) {
        return;
    }
    const bool update = phase != boardload::UpdatePhase::None && phase == writtenPhase;
    writtenPhase = phase;
    if (update) {
        const std::uint32_t now = clock.milliseconds();
        // With updates at 0, 400, 900 and 1000 ms, the first is written, the second held, the
        // third replaces it, and the last is written directly.
        if (pacing && now - writtenAt < updateIntervalMs) {
            held = text;
            holding = true;
            return;
        }
        holding = false;
        pacing = true;
        writtenAt = now;
    } else {
        // The old phase's held text must come out before this one.
        flush();
        pacing = false;
    }
    written = text;
    write(written);
}

void StatusEcho::flush() {
    if (!holding) {
        return;
    }
    holding = false;
    written.swap(held);
    write(written);
}

} // namespace tonquill
