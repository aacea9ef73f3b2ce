#include "cli/progress_line.h"

#include "boardload/text_format.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tonquill {

namespace {

constexpr int barWidth = 24;
constexpr std::uint32_t redrawMs = 100;

} // namespace

ProgressLine::ProgressLine(std::FILE* terminal, boardload::Clock& clock_)
    : out(terminal), clock(clock_) {}

ProgressLine::ProgressLine(Live liveLine, boardload::Clock& clock_)
    : live(std::move(liveLine)), clock(clock_) {}

void ProgressLine::show() {
    // Calling this while the line is already shown keeps both start times; a fresh show waits for
    // a new setRange() before anything appears.
    if (!visible) {
        visible = true;
        ranged = false;
        shownAt = clock.milliseconds();
        unitAt = shownAt;
    }
    draw(true);
}

void ProgressLine::hide() {
    erase();
    visible = false;
}

void ProgressLine::setUnit(ProgressUnit newUnit) {
    // What the bar showed counted something else: nothing to draw until the new range comes.
    unit = newUnit;
    unitAt = clock.milliseconds();
    current = 0;
    ranged = false;
}

void ProgressLine::setRange(int newLow, int newHigh) {
    rangeLow = newLow;
    rangeHigh = newHigh;
    ranged = true;
    draw(true);
}

void ProgressLine::setPosition(int newPosition) {
    current = newPosition;
    // Reaching the top of the range forces the draw, so the full bar is not lost to the redraw
    // limit.
    draw(current >= rangeHigh);
}

void ProgressLine::erase() {
    if (!drawn) {
        return;
    }
    if (out != nullptr) {
        std::fputs("\r\033[K", out);
        std::fflush(out);
    } else {
        live(std::string());
    }
    drawn = false;
}

void ProgressLine::draw(bool force) {
    if (!visible || !ranged || (out == nullptr && !live)) {
        return;
    }
    const std::uint32_t now = clock.milliseconds();
    if (drawn && !force && now - drawnAt < redrawMs) {
        return;
    }
    drawnAt = now;

    const int span = std::max(rangeHigh - rangeLow, 1);
    const double fraction = std::clamp(static_cast<double>(current - rangeLow) / span, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * barWidth);
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(barWidth - filled), '.');
    const double unitSeconds = (now - unitAt) / 1000.0;
    const unsigned elapsed = (now - shownAt) / 1000;

    std::string counts;
    switch (unit) {
    case ProgressUnit::Words: {
        // The download's range ends one short of the word count.
        const double rate = unitSeconds > 0.05 ? current / unitSeconds : 0.0;
        counts = boardload::format("0x%X of 0x%X words  %3d%%  %.0f words/s", current,
                                   rangeHigh + 1, static_cast<int>(fraction * 100), rate);
        if (rate > 0) {
            // Rounded up: "0 s left" only once the last word is written.
            const double left = std::max(rangeHigh - current, 0) / rate;
            counts += boardload::format("  %.0f s left", std::ceil(left));
        }
        break;
    }
    case ProgressUnit::Sectors:
        counts = boardload::format("erasing, wait %d of %d", current, rangeHigh);
        break;
    case ProgressUnit::Seconds:
        counts = boardload::format("%d of %d s", current, rangeHigh);
        break;
    case ProgressUnit::Steps:
        counts = boardload::format("%d of %d", current, rangeHigh);
        break;
    }
    const std::string line =
        boardload::format("[%s] %s  %u s", bar.c_str(), counts.c_str(), elapsed);
    if (out != nullptr) {
        std::fprintf(out, "\r\033[K%s", line.c_str());
        std::fflush(out);
    } else {
        live(line);
    }
    drawn = true;
}

} // namespace tonquill
