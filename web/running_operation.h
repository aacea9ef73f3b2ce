#pragma once
// The page runs one operation of the loader at a time, on its one thread. While one waits, the
// page may call into the module again (a click, a timer), but a second operation must not
// start: its wait would yield under the first one's. The page's cancel request goes to the
// running operation's wakeup.

#include "boardload/clock.h"

namespace web {

class RunningOperation {
public:
    // An operation checks busy() before it starts, and is running from here to its end.
    explicit RunningOperation(boardload::Wakeup& wakeup);
    ~RunningOperation();
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

    static bool busy();
    // Does nothing while no operation runs.
    static void requestCancel();
};

} // namespace web
