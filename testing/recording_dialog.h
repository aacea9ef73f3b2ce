#pragma once
// A dialog that records every call its host makes into it, for the tests of the hosts: how the
// user's input is routed, and what a handler's own calls do meanwhile.

#include "boardload/dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace boardload::testing {

class RecordingDialog final : public Dialog {
public:
    using Dialog::Dialog;

    bool OnInitDialog() override {
        calls.push_back("init");
        if (onInit) {
            onInit(host());
        }
        return true;
    }
    void OnCommand(int id, Notification notification) override {
        calls.push_back((notification == Notification::Clicked ? "click " : "select ") +
                        std::to_string(id));
        if (onCommand) {
            onCommand(id);
        }
    }
    bool OnOk() override {
        calls.push_back("ok");
        return acceptOk;
    }
    void OnCancel() override { calls.push_back("cancel"); }
    void OnFilesDropped(const std::vector<std::string>& paths) override {
        calls.push_back("drop " + paths.front());
    }
    void OnBackgroundPressed() override { calls.push_back("background"); }
    void OnSystemCommand(unsigned id) override { calls.push_back("system " + std::to_string(id)); }

    std::vector<std::string> calls;
    // What the dialog asks of its host as it initialises.
    std::function<void(DialogHost&)> onInit;
    std::function<void(int)> onCommand;
    bool acceptOk = true;
};

} // namespace boardload::testing
