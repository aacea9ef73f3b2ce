#include "status_echo.h"

#include <utility>

namespace tonquill {

namespace {

constexpr std::uint32_t updateIntervalMs = 1000;

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

StatusEcho::StatusEcho(boardload::Clock& clock_, std::vector<std::string> phaseStarts_,
                       Write write_)
    : clock(clock_), phaseStarts(std::move(phaseStarts_)), write(std::move(write_)) {}

void StatusEcho::follow(const std::string& text) {
    const std::string& previous = holding ? held : written;
    if (text == previous) {
        return;
    }
    if (updates(previous, text)) {
        const std::uint32_t now = clock.milliseconds();
        if (pacing && now - writtenAt < updateIntervalMs) {
            held = text;
            holding = true;
            return;
        }
        holding = false;
        pacing = true;
        writtenAt = now;
    } else {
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

bool StatusEcho::updates(const std::string& previous, const std::string& text) const {
    for (const std::string& start : phaseStarts) {
        if (startsWith(previous, start) && startsWith(text, start)) {
            return true;
        }
    }
    return false;
}

} // namespace tonquill
