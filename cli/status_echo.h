#pragma once
// Which status box texts reach the console's log, and when. A text that only moves on the one
// before it within a phase (the address a download has reached, after every packet) is written
// at most once a second: a log or a script wants a readable trail, and every line written costs
// the transfer a system call between an answer and the next packet. The last such text held
// back is written before any other output and at the end, so the log always shows how far the
// phase got.

#include "boardload/clock.h"
#include "boardload/dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tonquill {

class StatusEcho {
public:
    using Write = std::function<void(const std::string& line)>;

    StatusEcho(boardload::Clock& clock, Write write);

    // The status box shows text now, in phase; a text of the phase of the one before it
    // updates it.
    void follow(const std::string& text, boardload::UpdatePhase phase);
    // Writes the update held back, if any.
    void flush();

private:
    boardload::Clock& clock;
    Write write;
    boardload::UpdatePhase writtenPhase = boardload::UpdatePhase::None;
    std::string written;
    std::string held;
    bool holding = false;
    bool pacing = false; // an update was written at writtenAt
    std::uint32_t writtenAt = 0;
};

} // namespace tonquill
