#pragma once
// A DialogHost for tests: it keeps the controls of the dialog's template as the window does,
// answers message boxes and file dialogs from queues, records what was shown, and feeds PollAbort
// from a queue of messages. It stands in for a window, so a test drives a dialog exactly as a
// user would, without a screen.

#include "boardload/template_host.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace boardload::testing {

class ScriptedHost : public TemplateHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageIcon icon;
        MessageResult answer;
    };

    // One message waiting for PollAbort; its action runs when it is dispatched.
    struct Message {
        PendingMessage kind = PendingMessage::Other;
        std::function<void()> action;
    };

    // What runModal does with a nested dialog; the default runs its initialisation on a nested
    // host and cancels. The nested host outlives the run, so that its records can be read.
    using ModalScript = std::function<int(Dialog& dialog, ScriptedHost& nested)>;

    // ---- Scripts ----

    // Message boxes take their answers in order; without a queued answer a box gets the answer
    // that goes ahead: OK, Yes or Ignore.
    void answerNext(MessageResult answer) { boxAnswers.push_back(answer); }
    // File dialogs take their answers in order; without one a file dialog is cancelled.
    void answerNextFileDialog(std::optional<std::string> path) {
        fileAnswers.push_back(std::move(path));
    }
    void queueMessage(PendingMessage kind, std::function<void()> action = {}) {
        messages.push_back({kind, std::move(action)});
    }
    void onModal(ModalScript script) { modalScript = std::move(script); }

    // ---- Records ----

    const std::vector<Box>& boxes() const { return shownBoxes; }
    const std::vector<FileDialogRequest>& fileRequests() const { return fileDialogRequests; }
    const std::vector<int>& modalRuns() const { return modalTemplates; }
    // The host of the n-th modal run, counted from 0.
    ScriptedHost& nestedHost(std::size_t run) { return *nestedHosts.at(run); }
    std::optional<int> endResult() const { return ended; }
    // Every text the control was given, in order.
    const std::vector<std::string>& texts(int id) const;
    std::size_t pendingAnswers() const { return boxAnswers.size(); }
    std::size_t pendingMessages() const { return messages.size(); }
    int messagesTaken() const { return takenCount; }
    // Called after every recorded box, e.g. to stop a test at an unexpected question.
    std::function<void(const Box&)> onBox;

    // ---- DialogHost ----

    // Every text a control is given is recorded as well.
    void setControlText(int id, const std::string& text) override;
    void focusControl(int id) override { focusedControl = id; }
    void focusDialog() override { focusedControl = 0; }

    MessageResult messageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int runModal(Dialog& dialog) override;
    void endDialog(int result) override { ended = result; }
    PendingMessage takeOneMessage() override;

    // The control that has the focus; 0 for the dialog itself, -1 before anything was focused.
    int focused() const { return focusedControl; }

private:
    std::map<int, std::vector<std::string>> textHistory;
    std::deque<MessageResult> boxAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<Message> messages;
    ModalScript modalScript;
    std::vector<Box> shownBoxes;
    std::vector<FileDialogRequest> fileDialogRequests;
    std::vector<int> modalTemplates;
    std::vector<std::unique_ptr<ScriptedHost>> nestedHosts;
    std::optional<int> ended;
    int focusedControl = -1;
    int takenCount = 0;
};

} // namespace boardload::testing
