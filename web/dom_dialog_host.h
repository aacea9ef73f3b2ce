#pragma once
// The DialogHost of the page's loader. The dialog's controls are the model every host keeps
// (TemplateHost); this host builds the template into the page's DOM (loader.js draws it, each
// control at the template's place in pixels of the page's font), redraws each control the model
// says has changed, and runs the dialog as a modal run on the module's one long call: its loop
// takes the input the page's handlers queued (they never wait) and hands it to the dialog
// through the window's InputGuard, and sleeps in the page's event loop between. While a handler
// runs the page's input is dropped but for the cancel, which goes to the guard at once, as a
// cancel request. Message boxes are the page's modal boxes, whose answer the loop waits for; the
// file dialog is the page's file picker, whose file the page puts in the loader's file store.

#include "boardload/clock.h"
#include "boardload/dialog.h"
#include "boardload/dialog_units.h"
#include "boardload/input_guard.h"
#include "boardload/template_host.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace web {

class DomDialogHost final : public boardload::TemplateHost {
public:
    using Input = std::function<void(boardload::InputGuard& input)>;

    // The window of `dialog`, in the page's font measures; cancel requests go to `cancelTo`,
    // the wakeup of the loader's clock.
    DomDialogHost(boardload::Dialog& dialog, const boardload::DialogUnits& units,
                  boardload::Wakeup* cancelTo);
    ~DomDialogHost() override;
    DomDialogHost(const DomDialogHost&) = delete;
    DomDialogHost& operator=(const DomDialogHost&) = delete;

    // The whole modal run: the window drawn, the dialog's initialisation, then its input until
    // it ends; IdOk or IdCancel.
    int run();

    // The window the page's input goes to: the one opened last; null when none is open.
    static DomDialogHost* innermost();
    // What loader.js reads the controls it is sent by, as JSON: the control kinds' numbers, the
    // flags', and the letters whose mean width is the font's average.
    static const std::string& pageConstants();
    // Input from the page, taken by the run's loop; false when a handler runs and it is dropped.
    bool post(Input input);
    bool isMainWindow() const { return depth == 0; }
    // Escape, the close box, a click of Cancel: while a handler runs, the cancel request.
    void cancelFromPage();
    // Redraws the control, as after an input that was dropped.
    void redraw(int id) { controlChanged(id); }

    // The answers the page gives to the box and the picker that wait for them.
    static void answerMessageBox(boardload::MessageResult result);
    static void answerFileDialog(std::optional<std::string> name);

    void focusControl(int id) override;
    void focusDialog() override;
    boardload::MessageResult messageBox(const std::string& text, const std::string& caption,
                                        boardload::MessageButtons buttons,
                                        boardload::MessageIcon icon) override;
    std::optional<std::string> fileDialog(const boardload::FileDialogRequest& request) override;
    int runModal(boardload::Dialog& dialog) override;
    void endDialog(int result) override { endedWith = result; }
    boardload::PendingMessage takeOneMessage() override { return input.takeOneMessage(); }
    void appendSystemMenuEntry(unsigned commandId, const std::string& text) override;
    void acceptDroppedFiles(bool accept) override;
    void phaseChanged(boardload::UpdatePhase phase) override;

protected:
    void controlChanged(int id) override;

private:
    void draw(const boardload::DialogTemplate& layout);

    boardload::DialogUnits units;
    boardload::Wakeup* cancelTo;
    boardload::InputGuard input;
    // How deep in the page's stack of windows: 0 for the main window.
    int depth;
    DomDialogHost* outer;
    std::deque<Input> queued;
    std::optional<int> endedWith;
};

} // namespace web
