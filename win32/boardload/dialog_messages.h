#pragma once
// The messages of the thread's dialog windows, run from the modal loops and from the loader's
// waits alike: each message for an open dialog window goes first to that window's filter (which
// takes the user's input while a handler of its dialog runs), then to the dialog manager
// (IsDialogMessage: Tab, Enter, Escape, the mnemonics), then to its window.

#include <windows.h>

namespace boardload::win32 {

class MessageFilter {
public:
    virtual ~MessageFilter() = default;
    // The dialog window the filter is for.
    virtual HWND window() const = 0;
    // True when the message was taken and goes no further.
    virtual bool takes(const MSG& message) = 0;
};

// Open dialog windows register their filter for as long as they are open.
void addDialogWindow(MessageFilter& filter);
void removeDialogWindow(MessageFilter& filter);

// Hands one message on as the loops do.
void dispatchDialogMessage(MSG& message);
// Runs the messages waiting for the thread, without waiting for more. A WM_QUIT is left in the
// queue for the loop that ends on it.
void runPendingMessages();

} // namespace boardload::win32
