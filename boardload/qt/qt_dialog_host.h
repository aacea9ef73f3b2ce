#pragma once
// The DialogHost of the windowed loader: it builds the dialog's template into a Qt window and
// gives the dialog its controls by id, message boxes and file dialogs owned by that window,
// modal runs of further dialogs, and, during an update's phases, Escape and the close box as a
// cancel request that its poll then finds as the Escape key.

#include "boardload/clock.h"
#include "boardload/dialog.h"
#include "boardload/qt/dialog_window.h"
#include "boardload/qt/frame_pace.h"

#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace boardload::qt {

class QtDialogHost final : public DialogHost {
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

    void enableControl(int id, bool enabled) override;
    bool isControlEnabled(int id) const override;
    void showControl(int id, bool shown) override;
    bool isControlShown(int id) const override;
    void setControlText(int id, const std::string& text) override;
    std::string controlText(int id) const override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void focusControl(int id) override;
    void focusDialog() override;

    void comboClear(int id) override;
    void comboAdd(int id, const std::string& text) override;
    int comboCount(int id) const override;
    std::string comboItem(int id, int index) const override;
    int comboSelection(int id) const override;
    void comboSelect(int id, int index) override;

    void progressSetRange(int id, int low, int high) override;
    void progressSetPosition(int id, int position) override;
    void progressSetStep(int id, int step) override;
    void progressStepIt(int id) override;

    MessageResult messageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int runModal(Dialog& dialog) override;
    void endDialog(int result) override;
    PendingMessage takeOneMessage() override;
    void appendSystemMenuEntry(unsigned commandId, const std::string& text) override;
    void acceptDroppedFiles(bool accept) override;
    void phaseChanged(UpdatePhase phase) override;

private:
    template <typename Widget> Widget* find(int id) const;
    // Escape or the close box while the dialog's handler runs.
    void cancelRequested();

    Dialog& dialog;
    std::unique_ptr<DialogWindow> dialogWindow;
    std::optional<int> endedWith;
    std::map<int, int> progressSteps;
    FramePace pace;
    Wakeup* cancelTo;
    UpdatePhase phase = UpdatePhase::None;
    bool escapePending = false;
};

} // namespace boardload::qt
