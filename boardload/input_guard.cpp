/*
 * Lets the user's input through to the dialog's host one handler at a time. Input goes through
 * run(), which refuses it while the count behind busy() is above zero; cancel() alone has a second
 * way, leaving a flag and a wakeup that the update picks up through takeOneMessage().
 */
#include "boardload/input_guard.h"

#include <utility>

namespace boardload {

InputGuard::InputGuard(TemplateHost& guardedHost, Wakeup* cancelWakeup)
    : host(guardedHost), cancelTo(cancelWakeup) {}

template <typename Input> bool InputGuard::run(Input input) {
    if (busy()) {
        return false;
    }
    ++running;
    // Counted down however the handler returns.
    struct Ended {
        int& count;
        ~Ended() { --count; }
    } const ended{running};
    input();
    return true;
}

void InputGuard::click(int id) {
    // Goes round run(), which would drop the click while a handler runs.
    if (id == IdCancel) {
        cancel();
        return;
    }
    run([&] { host.click(id); });
}

void InputGuard::choose(int id, int index) {
    run([&] { host.choose(id, index); });
}

void InputGuard::type(int id, const std::string& text) {
    run([&] { host.type(id, text); });
}

void InputGuard::pressBackground() {
    run([&] { host.pressBackground(); });
}

void InputGuard::drop(const std::vector<std::string>& paths) {
    run([&] { host.drop(paths); });
}

void InputGuard::chooseSystemMenuEntry(unsigned commandId) {
    run([&] { host.chooseSystemMenuEntry(commandId); });
}

bool InputGuard::pressHelpKey() {
    bool taken = false;
    run([&] { taken = host.pressHelpKey(); });
    return taken;
}

bool InputGuard::request(const std::function<void()>& handler) {
    return run(handler);
}

void InputGuard::cancel() {
    if (run([&] { host.cancel(); })) {
        return;
    }
    if (phase == UpdatePhase::None || cancelTo == nullptr) {
        return;
    }
    // Set before the wakeup, so that a wait ended by it leads to a poll that finds the flag.
    escapePending = true;
    cancelTo->requestCancel();
}

void InputGuard::phaseChanged(UpdatePhase newPhase) {
    phase = newPhase;
    if (phase == UpdatePhase::None) {
        // A request no poll took in time must not cancel the next update.
        escapePending = false;
    }
}

PendingMessage InputGuard::takeOneMessage() {
    return std::exchange(escapePending, false) ? PendingMessage::EscapeKey : PendingMessage::None;
}

} // namespace boardload
