/*
 * Passes one Ctrl-C on to the wakeups of several boards. The guard turns the signal into a cancel
 * on signalled; the teller thread takes it, sets fired and cancels the registered wakeups under
 * the lock that a Watch also holds to add or remove its own.
 */
#include "cli/batch_interrupt.h"

#include <algorithm>
#include <chrono>

namespace tonquill {

BatchInterrupt::BatchInterrupt()
    : guard(std::make_unique<InterruptAsEscape>(signalled)), teller([this] {
          for (;;) {
              // Read before both checks, so that a cancel or stop arriving after them is newer
              // than seen when the wait begins.
              const std::uint64_t seen = signalled.generation();
              if (signalled.takeCancel()) {
                  fired = true;
                  cancelAll();
              }
              {
                  const std::lock_guard held(lock);
                  if (stopping) {
                      return;
                  }
              }
              signalled.waitUntil(std::chrono::steady_clock::now() + std::chrono::hours(1), seen);
          }
      }) {}

BatchInterrupt::~BatchInterrupt() {
    guard.reset();
    {
        const std::lock_guard held(lock);
        stopping = true;
    }
    signalled.notify();
    teller.join();
}

void BatchInterrupt::cancelAll() {
    const std::lock_guard held(lock);
    for (boardload::Wakeup* wakeup : wakeups) {
        wakeup->requestCancel();
    }
}

BatchInterrupt::Watch::Watch(BatchInterrupt& batch, boardload::Wakeup& wakeup)
    : owner(batch), watched(wakeup) {
    const std::lock_guard held(owner.lock);
    owner.wakeups.push_back(&watched);
    // The teller sets fired before it takes the lock, so a wakeup added too late for cancelAll
    // finds it set here.
    if (owner.fired) {
        watched.requestCancel();
    }
}

BatchInterrupt::Watch::~Watch() {
    const std::lock_guard held(owner.lock);
    owner.wakeups.erase(std::find(owner.wakeups.begin(), owner.wakeups.end(), &watched));
}

} // namespace tonquill
