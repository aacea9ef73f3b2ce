#pragma once
// The loader's progress bar (1009) as one live line on a terminal: a bar, then what the bar
// counts (sectors being erased, words written with their rate and the time left at that rate,
// seconds of a wait), and the time since the bar appeared. Redrawn at most ten times a second.

#include "boardload/clock.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace tonquill {

enum class ProgressUnit { Steps, Sectors, Words, Seconds };

class ProgressLine {
public:
    // Without a terminal the line is followed but never drawn.
    ProgressLine(std::FILE* terminal, boardload::Clock& clock);
    // The line handed to `live` instead, an empty one when it goes away.
    using Live = std::function<void(const std::string& line)>;
    ProgressLine(Live live, boardload::Clock& clock);

    void show();
    void hide();
    bool shown() const { return visible; }
    // What the bar counts from now on; a new unit starts its rate anew.
    void setUnit(ProgressUnit newUnit);
    void setRange(int newLow, int newHigh);
    void setPosition(int newPosition);
    int position() const { return current; }
    int high() const { return rangeHigh; }

    // Takes the line off the terminal so that other output can be written, and puts it back.
    void erase();
    void redraw() { draw(true); }

private:
    void draw(bool force);

    std::FILE* out = nullptr;
    Live live;
    boardload::Clock& clock;
    bool visible = false;
    bool drawn = false;
    bool ranged = false; // a range was set for what the bar counts now
    ProgressUnit unit = ProgressUnit::Steps;
    int rangeLow = 0;
    int rangeHigh = 100;
    int current = 0;
    std::uint32_t shownAt = 0;
    std::uint32_t unitAt = 0;
    std::uint32_t drawnAt = 0;
};

} // namespace tonquill
