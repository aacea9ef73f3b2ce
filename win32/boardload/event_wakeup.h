#pragma once
// The loader's wakeup as a Win32 event: told from any thread (the MIDI system's input callback),
// slept on by the window's thread, either on the event alone or on the event and the window's
// messages at once (MsgWaitForMultipleObjectsEx), so that a wait sleeps until the board answers,
// its deadline passes, or the user does something.

#include "boardload/clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <windows.h>

namespace boardload::win32 {

class EventWakeup final : public Wakeup {
public:
    EventWakeup();
    ~EventWakeup() override;
    EventWakeup(const EventWakeup&) = delete;
    EventWakeup& operator=(const EventWakeup&) = delete;

    std::uint64_t generation() const override { return count.load(); }
    void notify() override;
    // On the event alone.
    void waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) override;
    // On the event and on messages for this thread; true when messages are waiting.
    bool waitForMessagesUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen);

    void requestCancel() override;
    bool cancelRequested() const override { return cancelled.load(); }
    bool takeCancel() override { return cancelled.exchange(false); }

private:
    // Sleeps until the generation moves on, a cancel is requested, `until` passes or (with
    // `messages`) a message comes; true for a message.
    bool sleep(std::chrono::steady_clock::time_point until, std::uint64_t seen, bool messages);

    HANDLE event;
    std::atomic<std::uint64_t> count{0};
    std::atomic<bool> cancelled{false};
};

} // namespace boardload::win32
