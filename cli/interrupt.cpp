#include "cli/interrupt.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tonquill {

namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previous {};
// The handler's note to the canceller thread: a byte a Ctrl-C.
int notePipe[2] = {-1, -1};

void noteInterrupt(int) {
    const int saved = errno;
    interrupted = 1;
    [[maybe_unused]] const ssize_t written = ::write(notePipe[1], "!", 1);
    errno = saved;
}

} // namespace

InterruptAsEscape::InterruptAsEscape(boardload::Wakeup& wakeup) {
    interrupted = 0;
    if (::pipe2(notePipe, O_CLOEXEC) == 0) {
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
        ::close(notePipe[1]);
        canceller.join();
        ::close(notePipe[0]);
    }
    notePipe[0] = notePipe[1] = -1;
}

bool InterruptAsEscape::take() {
    if (interrupted == 0) {
        return false;
    }
    interrupted = 0;
    return true;
}

} // namespace tonquill
