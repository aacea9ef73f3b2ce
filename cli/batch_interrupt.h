#pragma once
// Ctrl-C while several boards are written at once: one guard takes the signal, and every board's
// waits are told. Each board's session finds it as one Ctrl-C of its own: the Escape key with
// the abort confirmed within a transfer, the end of a detection outside one.

#include "boardload/clock.h"
#include "cli/interrupt.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tonquill {

class BatchInterrupt {
public:
    BatchInterrupt();
    ~BatchInterrupt();
    BatchInterrupt(const BatchInterrupt&) = delete;
    BatchInterrupt& operator=(const BatchInterrupt&) = delete;

    bool interrupted() const { return fired; }

    // While it lives, a Ctrl-C cancels the waits on the wakeup (one that came before, at once).
    class Watch {
    public:
        Watch(BatchInterrupt& owner, boardload::Wakeup& wakeup);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        BatchInterrupt& owner;
        boardload::Wakeup& watched;
    };

private:
    void cancelAll();

    std::atomic<bool> fired = false;
    std::mutex lock;
    std::vector<boardload::Wakeup*> wakeups;
    bool stopping = false;
    // The guard's own wakeup, which the signal cancels, and the thread that tells the others.
    boardload::ThreadWakeup signalled;
    std::unique_ptr<InterruptAsEscape> guard;
    std::thread teller;
};

} // namespace tonquill
