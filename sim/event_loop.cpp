/*
 * Runs a poll loop on one thread: each round runs the timeline's due events, then sleeps until a
 * descriptor or the wake-up pipe is ready or the next event is due. Other threads put work in a
 * mutex-guarded list and write a byte to the pipe, which ends the sleep. The list of watched
 * descriptors has no such lock.
 */
#include "sim/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sim {

EventLoop::EventLoop(RealTimeline& loopTimeline) : timeline(loopTimeline) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

EventLoop::~EventLoop() {
    if (wakeRead >= 0) {
        ::close(wakeRead);
        ::close(wakeWrite);
    }
}

void EventLoop::watch(int fd, std::function<void()> onReadable) {
    watches.push_back({fd, std::move(onReadable)});
}

void EventLoop::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> guard(postedLock);
        posted.push_back(std::move(work));
    }
    wake();
}

void EventLoop::stop() {
    stopping = true;
    wake();
}

void EventLoop::fail() {
    failed = true;
    stopping = true;
}

void EventLoop::wake() {
    if (wakeWrite >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost when this write fails.
        [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
    }
}

void EventLoop::runPosted() {
    // Swapped out under the lock but run without it, so an item may itself call post(); what it
    // adds waits for the next round.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> guard(postedLock);
        work.swap(posted);
    }
    for (auto& item : work) {
        item();
    }
}

bool EventLoop::run() {
    std::vector<pollfd> fds;
    while (!stopping) {
        timeline.runDue();
        // The pipe takes slot 0, so fds[i] belongs to watches[i - 1].
        fds.assign(1, pollfd{wakeRead, POLLIN, 0});
        for (const Watch& w : watches) {
            fds.push_back(pollfd{w.fd, POLLIN, 0});
        }
        std::uint64_t dueIn = 0;
        // -1 waits without limit when no event is pending; 1500 microseconds become 2 ms.
        int timeoutMs = -1;
        if (timeline.nextDueIn(dueIn)) {
            // Rounded up, so that the event is due when poll returns.
            timeoutMs = static_cast<int>(std::min<std::uint64_t>((dueIn + 999) / 1000, 60'000));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            char drained[64];
            // Emptied before the list is taken: a post arriving in between leaves its byte behind
            // and causes another round.
            while (::read(wakeRead, drained, sizeof drained) > 0) {
            }
            runPosted();
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents != 0) {
                watches[i - 1].onReadable();
            }
        }
    }
    return !failed;
}

} // namespace sim
