#include "win32/boardload/event_wakeup.h"

#include <algorithm>

namespace boardload::win32 {

EventWakeup::EventWakeup() : event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

EventWakeup::~EventWakeup() {
    CloseHandle(event);
}

void EventWakeup::notify() {
    ++count;
    SetEvent(event);
}

void EventWakeup::requestCancel() {
    cancelled = true;
    notify();
}

void EventWakeup::waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) {
    sleep(until, seen, false);
}

bool EventWakeup::waitForMessagesUntil(std::chrono::steady_clock::time_point until,
                                       std::uint64_t seen) {
    return sleep(until, seen, true);
}

bool EventWakeup::sleep(std::chrono::steady_clock::time_point until, std::uint64_t seen,
                        bool messages) {
    using std::chrono::steady_clock;
    // The event is set after every notice; one left from a notice already seen wakes the sleep
    // once more, and the generation says to sleep on.
    while (count.load() == seen && !cancelled.load()) {
        const auto left = until - steady_clock::now();
        if (left <= steady_clock::duration::zero()) {
            return false;
        }
        // Rounded up: a sleep that ends a little early would come back for nothing.
        const auto millis = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        const auto timeout = static_cast<DWORD>(std::min<long long>(millis, INFINITE - 1));
        const DWORD woken = messages ? MsgWaitForMultipleObjectsEx(1, &event, timeout, QS_ALLINPUT,
                                                                   MWMO_INPUTAVAILABLE)
                                     : WaitForSingleObject(event, timeout);
        if (messages && woken == WAIT_OBJECT_0 + 1) {
            return true;
        }
        if (woken == WAIT_FAILED) {
            return false;
        }
    }
    return false;
}

} // namespace boardload::win32
