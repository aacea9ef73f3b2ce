#include "win32/boardload/dialog_messages.h"

#include <algorithm>
#include <vector>

namespace boardload::win32 {

namespace {

// The window's thread's open dialogs, the innermost last.
std::vector<MessageFilter*>& openDialogs() {
    static std::vector<MessageFilter*> dialogs;
    return dialogs;
}

} // namespace

void addDialogWindow(MessageFilter& filter) {
    openDialogs().push_back(&filter);
}

void removeDialogWindow(MessageFilter& filter) {
    std::erase(openDialogs(), &filter);
}

void dispatchDialogMessage(MSG& message) {
    const HWND root = message.hwnd == nullptr ? nullptr : GetAncestor(message.hwnd, GA_ROOT);
    for (MessageFilter* filter : openDialogs()) {
        if (root != nullptr && filter->window() == root) {
            if (filter->takes(message) || IsDialogMessageW(root, &message)) {
                return;
            }
            break;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void runPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatchDialogMessage(message);
    }
}

} // namespace boardload::win32
