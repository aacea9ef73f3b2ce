#pragma once
// The user's input to a dialog's window, for the faces whose waits let it in: the Qt window runs
// its events in the loader's waits, the browser page goes back to its event loop. Input taken
// there would start a second handler under the first (in the browser, a second handler that
// suspends while one is suspended ends the program), so while a handler runs it is dropped and
// only the cancel goes through: Escape, the close box, a Cancel button. Within an update's phases
// that is a cancel request, which ends the wait and which the update's next poll finds as the
// Escape key; outside them no wait takes one. The face asks busy() before it lets input reach
// its controls at all, and reports what the user did here.

#include "boardload/clock.h"
#include "boardload/dialog.h"
#include "boardload/template_host.h"

#include <functional>
#include <string>
#include <vector>

namespace boardload {

class InputGuard {
public:
    // Input goes to `host`, cancel requests to `cancelTo`, the wakeup of the loader's clock;
    // without it there are none.
    InputGuard(TemplateHost& host, Wakeup* cancelTo);

    // A handler of the dialog runs: no input to the window but the cancel.
    bool busy() const { return running > 0; }

    // The user's input, as TemplateHost takes it, when no handler runs.
    void click(int id);
    void choose(int id, int index);
    void type(int id, const std::string& text);
    void pressBackground();
    void drop(const std::vector<std::string>& paths);
    void chooseSystemMenuEntry(unsigned commandId);
    // False when the window's menu has no entry for the help key.
    bool pressHelpKey();
    // Escape or the close box; a click of Cancel is one too.
    void cancel();
    // A face's own request of the dialog's core (not a control's input), taken as input is: not
    // while a handler runs. True when it ran.
    bool request(const std::function<void()>& handler);

    // What the update is busy with, as its host is told.
    void phaseChanged(UpdatePhase phase);
    // The Escape key of the last cancel request, once.
    PendingMessage takeOneMessage();

private:
    // Runs the input's handler unless one runs already; true when it ran.
    template <typename Input> bool run(Input input);

    TemplateHost& host;
    Wakeup* cancelTo;
    int running = 0;
    UpdatePhase phase = UpdatePhase::None;
    bool escapePending = false;
};

} // namespace boardload
