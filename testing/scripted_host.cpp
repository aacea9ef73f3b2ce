#include "testing/scripted_host.h"

#include "boardload/message_box_rules.h"

namespace boardload::testing {

namespace {

// texts() returns a reference, so its empty result has to be an object that outlives the call.
const std::vector<std::string> noTexts;

} // namespace

const std::vector<std::string>& ScriptedHost::texts(int id) const {
    const auto found = textHistory.find(id);
    return found == textHistory.end() ? noTexts : found->second;
}

void ScriptedHost::setControlText(int id, const std::string& text) {
    TemplateHost::setControlText(id, text);
    if (controls().has(id)) {
        textHistory[id].push_back(text);
    }
}

MessageResult ScriptedHost::messageBox(const std::string& text, const std::string& caption,
                                       MessageButtons buttons, MessageIcon icon) {
    MessageResult answer = goAheadAnswer(buttons);
    if (!boxAnswers.empty()) {
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    shownBoxes.push_back({text, caption, buttons, icon, answer});
    if (onBox) {
        // The hook sees the box with its answer already settled. The reference holds only until
        // another box is recorded, which may move the vector's elements.
        onBox(shownBoxes.back());
    }
    return answer;
}

std::optional<std::string> ScriptedHost::fileDialog(const FileDialogRequest& request) {
    fileDialogRequests.push_back(request);
    if (fileAnswers.empty()) {
        return std::nullopt;
    }
    // A queued nullopt cancels this one dialog and keeps its place in the order, ahead of later
    // paths.
    std::optional<std::string> answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return answer;
}

int ScriptedHost::runModal(Dialog& nestedDialog) {
    modalTemplates.push_back(nestedDialog.templateId());
    // Held through a pointer, so `nested` stays valid when further runs make the vector grow.
    ScriptedHost& nested = *nestedHosts.emplace_back(std::make_unique<ScriptedHost>());
    if (modalScript) {
        return modalScript(nestedDialog, nested);
    }
    nested.open(nestedDialog);
    return IdCancel;
}

PendingMessage ScriptedHost::takeOneMessage() {
    if (messages.empty()) {
        return PendingMessage::None;
    }
    Message taken = std::move(messages.front());
    // Off the queue before its action runs, so the action may queue messages or poll again without
    // meeting this one twice.
    messages.pop_front();
    ++takenCount;
    if (taken.action) {
        taken.action();
    }
    return taken.kind;
}

} // namespace boardload::testing
