#include "cli/interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tonquill {

namespace {

// Atomic, since the handler may run on any thread (lock-free, so a handler may touch them).
std::atomic<bool> interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
struct sigaction previous {};
// The handler's note to the canceller thread: a byte a Ctrl-C.
int notePipe[2] = {-1, -1};
std::atomic<int> noteEnd = -1;

void noteInterrupt(int) {
    const int saved = errno;
    interrupted = true;
    [[maybe_unused]] const ssize_t written = ::write(noteEnd.load(), "!", 1);
    errno = saved;
}

} // namespace

InterruptAsEscape::InterruptAsEscape(boardload::Wakeup& wakeup) {
    interrupted = false;
    if (::pipe2(notePipe, O_CLOEXEC) == 0) {
        noteEnd = notePipe[1];
        canceller = std::thread([&wakeup, readEnd = notePipe[0]] {
            char note = 0;
            ssize_t got = 0;
            // Ends when the guard closes the pipe's other end.
            while ((got = ::read(readEnd, &note, 1)) != 0) {
                if (got > 0) {
                    wakeup.requestCancel();
                }
            }
        });
    }
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    // Restarting keeps the MIDI system's own threads undisturbed; resetting lets a second
    // Ctrl-C end a program that is stuck in a long wait.
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    sigaction(SIGINT, &action, &previous);
}

InterruptAsEscape::~InterruptAsEscape() {
    sigaction(SIGINT, &previous, nullptr);
    if (canceller.joinable()) {
        noteEnd = -1;
        ::close(notePipe[1]);
        canceller.join();
        ::close(notePipe[0]);
    }
    notePipe[0] = notePipe[1] = -1;
}

bool InterruptAsEscape::take() {
    return interrupted.exchange(false);
}

} // namespace tonquill
