#include "cli/interrupt.h"

#include <atomic>
#include <mutex>
#include <windows.h>

namespace tonquill {

namespace {

std::atomic<bool> interrupted = false;
// The guard's wakeup while one is alive; the handler runs on a thread of the system's, so the
// lock keeps the guard from going while the handler still tells it.
std::mutex guarded;
boardload::Wakeup* target = nullptr;

BOOL WINAPI noteInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    const std::lock_guard lock(guarded);
    // The second Ctrl-C goes to the next handler, the system's, which ends the program.
    if (target == nullptr) {
        return FALSE;
    }
    interrupted = true;
    target->requestCancel();
    target = nullptr;
    return TRUE;
}

} // namespace

InterruptAsEscape::InterruptAsEscape(boardload::Wakeup& wakeup) {
    interrupted = false;
    {
        const std::lock_guard lock(guarded);
        target = &wakeup;
    }
    SetConsoleCtrlHandler(noteInterrupt, TRUE);
}

InterruptAsEscape::~InterruptAsEscape() {
    SetConsoleCtrlHandler(noteInterrupt, FALSE);
    const std::lock_guard lock(guarded);
    target = nullptr;
}

bool InterruptAsEscape::take() {
    return interrupted.exchange(false);
}

} // namespace tonquill
