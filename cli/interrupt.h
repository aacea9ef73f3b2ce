#pragma once
// Ctrl-C while a transfer runs: the handler only takes note, and the console host hands the note
// to PollAbort as the Escape key with the abort confirmed, so the transfer ends through its own
// finish step; in the wait for a restarting board the host ends the program on it. A second
// Ctrl-C ends the program the usual way.

namespace tonquill {

class InterruptAsEscape {
public:
    InterruptAsEscape();
    ~InterruptAsEscape();
    InterruptAsEscape(const InterruptAsEscape&) = delete;
    InterruptAsEscape& operator=(const InterruptAsEscape&) = delete;

    // True once after each Ctrl-C.
    static bool take();
};

} // namespace tonquill
