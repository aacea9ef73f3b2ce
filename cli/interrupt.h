#pragma once
// Ctrl-C while a transfer runs: the handler only takes note, and the console host hands the note
// to PollAbort as the Escape key with the abort confirmed, so the transfer ends through its own
// finish step. The wait it falls into ends at once: a thread of this guard turns the note into a
// cancel request on the loader's wakeup (a signal handler may not take its lock); on Windows the
// console's control handler runs on a thread of its own and makes the request itself
// (interrupt_windows.cpp). Outside a transfer the request alone counts: it stops the detection it
// falls into. A second Ctrl-C ends the program the usual way.

#include "boardload/clock.h"

#include <thread>

namespace tonquill {

class InterruptAsEscape {
public:
    explicit InterruptAsEscape(boardload::Wakeup& wakeup);
    ~InterruptAsEscape();
    InterruptAsEscape(const InterruptAsEscape&) = delete;
    InterruptAsEscape& operator=(const InterruptAsEscape&) = delete;

    // True once after each Ctrl-C.
    static bool take();

#ifndef _WIN32
private:
    std::thread canceller;
#endif
};

} // namespace tonquill
