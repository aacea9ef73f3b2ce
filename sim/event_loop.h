#pragma once
// The one thread of a board running as its own process (`tonquill sim`): it waits for its file
// descriptors and for the timeline's next event, and runs the work that the MIDI input thread
// hands over. Everything the board does happens on this thread.

#include "sim/timeline.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace sim {

class EventLoop {
public:
    explicit EventLoop(RealTimeline& timeline);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False when the loop's wake-up pipe could not be made.
    bool isReady() const { return wakeRead >= 0; }
    // The handler runs on the loop's thread whenever the descriptor is readable or hung up.
    void watch(int fd, std::function<void()> onReadable);
    // From any thread: the work runs on the loop's thread soon.
    void post(std::function<void()> work);
    // Until stop(); false when waiting failed or a watched descriptor failed.
    bool run();
    // From any thread, and from a signal handler.
    void stop();
    // On the loop's thread, from a handler whose descriptor is gone: run() ends and returns false.
    void fail();

private:
    void wake();
    void runPosted();

    struct Watch {
        int fd;
        std::function<void()> onReadable;
    };

    RealTimeline& timeline;
    std::vector<Watch> watches;
    std::mutex postedLock;
    std::vector<std::function<void()>> posted;
    std::atomic<bool> stopping{false};
    bool failed = false;
    int wakeRead = -1;
    int wakeWrite = -1;
};

} // namespace sim
