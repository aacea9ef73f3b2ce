#pragma once
// What the Win32 window tests do as a user would, through the system's own messages: read a
// window's text and place, drop files on it, and act on a window that a modal loop shows (a
// message box, a nested dialog) from within that loop.

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

namespace boardload::win32::test {

std::string textOf(HWND window);
// The window's place in its parent's client area.
RECT placeInParent(HWND window);
// WM_DROPFILES with these paths, as the shell sends it.
void dropFiles(HWND window, const std::vector<std::string>& paths);

// Once a window of this thread with that caption is shown, `act` runs on it, within whatever
// loop runs the thread's messages then.
class WhenShown {
public:
    WhenShown(std::string caption, std::function<void(HWND)> act);
    ~WhenShown();
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    // Whether the window came and `act` ran.
    bool seen() const { return done; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR timer, DWORD);

    std::string caption;
    std::function<void(HWND)> act;
    UINT_PTR timer;
    bool done = false;
};

// The text of a message box, whose text is its static control 0xFFFF.
std::string messageBoxText(HWND box);
// Presses a button of a dialog or box as a click does.
void press(HWND dialog, int buttonId);

} // namespace boardload::win32::test
