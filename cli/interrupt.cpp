#include "interrupt.h"

#include <csignal>

namespace tonquill {

namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previous {};

void noteInterrupt(int) {
    interrupted = 1;
}

} // namespace

InterruptAsEscape::InterruptAsEscape() {
    interrupted = 0;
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
}

bool InterruptAsEscape::take() {
    if (interrupted == 0) {
        return false;
    }
    interrupted = 0;
    return true;
}

} // namespace tonquill
