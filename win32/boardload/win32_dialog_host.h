#pragma once
// The DialogHost of the Win32 loader. The dialog's controls are the model every host keeps
// (TemplateHost); this host builds the template into a dialog window from an in-memory
// DLGTEMPLATEEX, redraws each control the model says has changed, and reports the user's input
// through the window's InputGuard, so that the window only draws. While a handler of the dialog
// runs, the user's input to the window is taken before its controls see it: Escape (and the
// close box, and the Cancel button) as the cancel, the rest dropped. Its own are what only a
// window has: message boxes and file dialogs owned by it, modal runs of further dialogs over it,
// the keyboard focus, the system menu and dropped files.

#include "boardload/clock.h"
#include "boardload/dialog.h"
#include "boardload/input_guard.h"
#include "boardload/template_host.h"
#include "win32/boardload/dialog_messages.h"

#include <map>
#include <optional>
#include <string>
#include <windows.h>

namespace boardload::win32 {

class Win32DialogHost final : public TemplateHost, private MessageFilter {
public:
    // The window of `dialog`, owned by `owner`; the main window has none. Cancel requests go to
    // `cancelTo`, the wakeup of the loader's clock; without it there are none.
    Win32DialogHost(Dialog& dialog, HWND owner, Wakeup* cancelTo = nullptr);
    ~Win32DialogHost() override;
    Win32DialogHost(const Win32DialogHost&) = delete;
    Win32DialogHost& operator=(const Win32DialogHost&) = delete;

    // Attaches the dialog and runs its initialisation, with the window still hidden.
    void initialise();
    // The whole modal run: initialisation, then the window shown, its owner disabled, until the
    // dialog ends; IdOk or IdCancel.
    int run();
    // Runs the window's messages until the dialog ends; after initialise(), for a window that is
    // shown already.
    int runUntilEnded();
    // The dialog window, and its control of an id (null for an id its template does not have).
    HWND window() const override { return dialogWindow; }
    HWND control(int id) const;

    void focusControl(int id) override;
    void focusDialog() override;

    MessageResult messageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int runModal(Dialog& dialog) override;
    void endDialog(int result) override;
    PendingMessage takeOneMessage() override;
    void appendSystemMenuEntry(unsigned commandId, const std::string& text) override;
    void acceptDroppedFiles(bool accept) override;
    void phaseChanged(UpdatePhase phase) override;

protected:
    void controlChanged(int id) override;

private:
    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    // The window's messages; true when handled.
    bool handle(UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, int notification);
    // The files of a WM_DROPFILES, whose drop it finishes.
    void filesDropped(WPARAM dropHandle);
    // MessageFilter: the user's input while a handler runs.
    bool takes(const MSG& message) override;

    HWND owner;
    Wakeup* cancelTo;
    InputGuard input;
    HWND dialogWindow = nullptr;
    std::map<int, ControlKind> kinds;
    std::optional<int> endedWith;
    // While the host sets a control's text, the control's own change notice is no input.
    bool redrawing = false;
};

} // namespace boardload::win32
