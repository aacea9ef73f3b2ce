/*
 * Acts on windows through the system's messages and reads back what they show. A WhenShown
 * registers its timer in a shared map; each tick, run by whatever loop dispatches the thread's
 * messages, looks up its watch, searches the thread's windows for the caption and runs the action
 * once.
 */
#include "tests/win32_loader/win32_test_support.h"

#include "win32/common/utf16.h"

#include <cstring>
#include <map>
#include <shellapi.h>
#include <shlobj.h>

namespace boardload::win32::test {

using tonquill::win32::toUtf16;
using tonquill::win32::toUtf8;

std::string textOf(HWND window) {
    // One character more for the terminating null; the resize then cuts the text to the count
    // really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return toUtf8(text);
}

RECT placeInParent(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    // The rectangle is converted as two points, its top left and bottom right corners.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void dropFiles(HWND window, const std::vector<std::string>& paths) {
    std::wstring names;
    for (const std::string& path : paths) {
        names += toUtf16(path);
        names += L'\0';
    }
    // An empty name ends the list: paths a and b are laid out as a, null, b, null, null.
    names += L'\0';
    const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // The window finishes the drop, which frees the memory.
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

namespace {

// A timer callback gets no pointer of the caller's, only the timer's id, so the id leads back to
// the watch.
std::map<UINT_PTR, WhenShown*>& watches() {
    static std::map<UINT_PTR, WhenShown*> all;
    return all;
}

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK matchCaption(HWND window, LPARAM searchAddress) {
    auto& search = *reinterpret_cast<Search*>(searchAddress);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (IsWindowVisible(window) && search.caption == text) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// The tick comes only through message dispatch, so the watch is in the map before its first one.
WhenShown::WhenShown(std::string windowCaption, std::function<void(HWND)> action)
    : caption(std::move(windowCaption)), act(std::move(action)),
      timer(SetTimer(nullptr, 0, 10, tick)) {
    watches()[timer] = this;
}

WhenShown::~WhenShown() {
    KillTimer(nullptr, timer);
    watches().erase(timer);
}

void CALLBACK WhenShown::tick(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = watches().find(timer);
    if (found == watches().end() || found->second->done) {
        return;
    }
    WhenShown& watch = *found->second;
    Search search{toUtf16(watch.caption)};
    EnumThreadWindows(GetCurrentThreadId(), matchCaption, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
        // Set before the action, which may itself run messages: a further tick would otherwise
        // start the action again.
        watch.done = true;
        watch.act(search.found);
    }
}

std::string messageBoxText(HWND box) {
    return textOf(GetDlgItem(box, 0xFFFF));
}

// Returns only after the click is handled, including any modal loop it opens.
void press(HWND dialog, int buttonId) {
    SendMessageW(GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0);
}

} // namespace boardload::win32::test
