#pragma once
// The services the loader's dialogs rely on from their host: controls by id, message boxes, file
// dialogs, modal runs, one pending message at a time. Qt, the console and the tests each provide
// a DialogHost; the dialogs never know which.

#include "boardload/control_ids.h"
#include "boardload/link_notices.h"

#include <optional>
#include <string>
#include <vector>

namespace boardload {

// ---- Message boxes and file dialogs ----------------------------------------------------------

enum class MessageButtons { Ok, OkCancel, YesNo, AbortRetryIgnore };
enum class MessageIcon { None, Warning, Error };
enum class MessageResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// A question (or a notice) in a modal box: its text, caption (empty: the application's title),
// buttons and icon. The loader's procedures ask them as values; each face shows them its way.
struct Question {
    std::string text;
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Warning;
};

// Whoever answers a Question: a dialog's host in a box, a loader session's face in its own way.
class QuestionAsker {
public:
    virtual ~QuestionAsker() = default;
    virtual MessageResult ask(const Question& question) = 0;
};

struct FileDialogRequest {
    bool save = false;
    // Pairs of description and patterns separated by '|', ended by "||", patterns joined by ';'.
    std::string filter;
    std::string defaultExtension;
    std::string initialName;
    bool promptOverwrite = false;
    bool pathMustExist = false;
    bool resizable = true;
};

// ---- Dialogs ---------------------------------------------------------------------------------

class DialogHost;

enum class Notification { Clicked, SelectionChanged };

// What PollAbort finds when it takes one message off the queue.
enum class PendingMessage { None, EscapeKey, Other };

// What an update is busy with. Its waits are the ones a cancel request may end (Ctrl-C, Escape,
// the close box); outside them none is asked for. A host also shows the phase's progress in its
// own unit.
enum class UpdatePhase { None, SpeedChange, Identification, Erasure, Download, RestartWait };

// A dialog built from a template of resources.h. The host calls attach() and then
// OnInitDialog(), routes control notifications to OnCommand(), OK (id 1, Enter on a default
// OK button) to OnOk() and Cancel (id 2, Escape, the close box) to OnCancel().
class Dialog {
public:
    explicit Dialog(int templateId) : dialogTemplateId(templateId) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int templateId() const { return dialogTemplateId; }
    void attach(DialogHost& dialogHost) { attachedHost = &dialogHost; }
    DialogHost& host() const { return *attachedHost; }
    bool isAttached() const { return attachedHost != nullptr; }

    virtual bool OnInitDialog() { return true; }
    virtual void OnCommand(int /*controlId*/, Notification /*notification*/) {}
    // Data exchange from the controls; false keeps the dialog open.
    virtual bool OnOk() { return true; }
    virtual void OnCancel() {}
    // Files by name, as the window's FileStore knows them: paths on a desktop, the names a page
    // put them under in a browser.
    virtual void OnFilesDropped(const std::vector<std::string>& /*paths*/) {}
    // A left-button press on the dialog's surface, a static text or an icon.
    virtual void OnBackgroundPressed() {}
    // The window's About entry (system menu on Windows, context menu and F1 elsewhere).
    virtual void OnSystemCommand(unsigned /*commandId*/) {}

private:
    int dialogTemplateId;
    DialogHost* attachedHost = nullptr;
};

// Also where a link of the dialog's tells of its own failures: in an error box.
class DialogHost : public LinkNotices, public QuestionAsker {
public:
    virtual void enableControl(int id, bool enabled) = 0;
    virtual bool isControlEnabled(int id) const = 0;
    virtual void showControl(int id, bool shown) = 0;
    virtual bool isControlShown(int id) const = 0;
    virtual void setControlText(int id, const std::string& text) = 0;
    virtual std::string controlText(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) const = 0;
    virtual void focusControl(int id) = 0;
    virtual void focusDialog() = 0;

    // Combo boxes; a sorted combo inserts in order. Selecting by program sends no notification.
    virtual void comboClear(int id) = 0;
    virtual void comboAdd(int id, const std::string& text) = 0;
    virtual int comboCount(int id) const = 0;
    virtual std::string comboItem(int id, int index) const = 0;
    virtual int comboSelection(int id) const = 0; // -1: nothing selected
    virtual void comboSelect(int id, int index) = 0;

    // Progress bar.
    virtual void progressSetRange(int id, int low, int high) = 0;
    virtual void progressSetPosition(int id, int position) = 0;
    virtual void progressSetStep(int id, int step) = 0;
    virtual void progressStepIt(int id) = 0;

    // A modal box owned by this dialog's window; an empty caption stands for the application's
    // title.
    virtual MessageResult messageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons, MessageIcon icon) = 0;
    // The chosen file's name, as for OnFilesDropped; none when the user cancelled.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    // Runs another dialog modally, owned by this one's window; returns IdOk or IdCancel.
    virtual int runModal(Dialog& dialog) = 0;
    // Ends this dialog's modal run with the given result.
    virtual void endDialog(int result) = 0;
    // Takes one pending message off the queue and dispatches it.
    virtual PendingMessage takeOneMessage() = 0;

    // An entry of the window's own menu (the system menu on Windows), whose choice reaches the
    // dialog's OnSystemCommand; a host without such a menu ignores it.
    virtual void appendSystemMenuEntry(unsigned /*commandId*/, const std::string& /*text*/) {}
    // Whether files dropped on the window reach the dialog's OnFilesDropped; none do until the
    // dialog asks.
    virtual void acceptDroppedFiles(bool /*accept*/) {}
    // Told before the first status text of each phase.
    virtual void phaseChanged(UpdatePhase /*phase*/) {}

    MessageResult ask(const Question& question) override {
        return messageBox(question.text, question.caption, question.buttons, question.icon);
    }
    void showLinkFailure(const std::string& text) override {
        messageBox(text, "", MessageButtons::Ok, MessageIcon::Error);
    }
};

} // namespace boardload
