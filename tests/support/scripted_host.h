#pragma once
// A DialogHost for tests: it keeps every control's state by id, answers message boxes and file
// dialogs from queues, records what was shown, and feeds PollAbort from a queue of messages. It
// stands in for a window, so a test drives a dialog exactly as a user would, without a screen.

#include "framework.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace boardload::testing {

class ScriptedHost : public DialogHost {
public:
    struct Control {
        bool enabled = true;
        bool shown = true;
        bool checked = false;
        bool sorted = false; // a sorted combo inserts its entries in order
        int radioGroup = 0;  // nonzero: an automatic radio button of that group
        std::string text;
        std::vector<std::string> textHistory; // every text set, in order
        std::vector<std::string> items;
        int selection = -1;
        int progressLow = 0;
        int progressHigh = 100;
        int progressPosition = 0;
        int progressStep = 10;
    };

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

    // ---- Driving a dialog ----

    // Attaches the dialog, gives its controls the states of its template (hidden, disabled,
    // sorted, radio groups) and runs its initialisation, as a modal run starts.
    bool open(Dialog& dialog);
    // Sets the control states a template gives before the dialog initialises.
    Control& control(int id) { return controls[id]; }
    const Control* findControl(int id) const;
    // A user's click; an automatic radio button takes the check mark from its group first.
    void click(int id);
    // A user's selection: changes the combo and notifies the dialog.
    void choose(int id, int index);
    void type(int id, const std::string& text) { setControlText(id, text); }
    void drop(const std::vector<std::string>& paths);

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

    void enableControl(int id, bool enabled) override { controls[id].enabled = enabled; }
    bool isControlEnabled(int id) const override;
    void showControl(int id, bool shown) override { controls[id].shown = shown; }
    bool isControlShown(int id) const override;
    void setControlText(int id, const std::string& text) override;
    std::string controlText(int id) const override;
    void setChecked(int id, bool checked) override { controls[id].checked = checked; }
    bool isChecked(int id) const override;
    void focusControl(int id) override { focusedControl = id; }
    void focusDialog() override { focusedControl = 0; }

    void comboClear(int id) override;
    void comboAdd(int id, const std::string& text) override;
    int comboCount(int id) const override;
    std::string comboItem(int id, int index) const override;
    int comboSelection(int id) const override;
    void comboSelect(int id, int index) override;

    void progressSetRange(int id, int low, int high) override;
    void progressSetPosition(int id, int position) override;
    void progressSetStep(int id, int step) override { controls[id].progressStep = step; }
    void progressStepIt(int id) override;

    MessageResult messageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    int runModal(Dialog& dialog) override;
    void endDialog(int result) override { ended = result; }
    PendingMessage takeOneMessage() override;

    // The control that has the focus; 0 for the dialog itself, -1 before anything was focused.
    int focused() const { return focusedControl; }

private:
    Dialog* dialog = nullptr;
    std::map<int, Control> controls;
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
