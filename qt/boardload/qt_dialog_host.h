#pragma once
// The DialogHost of the windowed loader. The dialog's controls are the model every host keeps
// (TemplateHost); this host builds the template into a Qt window, redraws each control the model
// says has changed, and reports the user's input through the window's InputGuard, so that the
// window only draws. Its own are what only a window has: message boxes and file dialogs owned by
// it, modal runs of further dialogs over it, the keyboard focus, and labels and the bar shown at
// the pace of the display during an update.

#include "boardload/clock.h"
#include "boardload/dialog.h"
#include "boardload/input_guard.h"
#include "boardload/template_host.h"
#include "qt/boardload/dialog_window.h"
#include "qt/boardload/frame_pace.h"

#include <memory>
#include <optional>

class QWidget;

namespace boardload::qt {

class QtDialogHost final : public TemplateHost {
public:
    // The window of `dialog`, owned by `owner`; the main window has none. Cancel requests go to
    // `cancelTo`, the wakeup of the loader's clock; without it there are none.
    QtDialogHost(Dialog& dialog, QWidget* owner, Wakeup* cancelTo = nullptr);
    ~QtDialogHost() override;
    QtDialogHost(const QtDialogHost&) = delete;
    QtDialogHost& operator=(const QtDialogHost&) = delete;

    // Attaches the dialog and runs its initialisation, before the window is shown.
    void initialise();
    // The whole modal run: initialisation, then the window until the dialog ends; IdOk or
    // IdCancel.
    int run();
    DialogWindow& window() { return *dialogWindow; }

    void focusControl(int id) override;
    void focusDialog() override;

    MessageResult messageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int runModal(Dialog& dialog) override;
    void endDialog(int result) override;
    PendingMessage takeOneMessage() override;
    void acceptDroppedFiles(bool accept) override;
    void phaseChanged(UpdatePhase phase) override;

protected:
    void controlChanged(int id) override;

private:
    Wakeup* cancelTo;
    InputGuard input;
    FramePace pace;
    std::unique_ptr<DialogWindow> dialogWindow;
    std::optional<int> endedWith;
};

} // namespace boardload::qt
