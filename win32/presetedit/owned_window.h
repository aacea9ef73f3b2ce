#pragma once
// A window of a class of our own whose messages go to a C++ object: made with the object as its
// creation parameter, it keeps the object in its user data from WM_NCCREATE to WM_NCDESTROY.
// The object's class befriends ownedWindowProc<Class> and has `HWND window` and
// `LRESULT handleMessage(UINT, WPARAM, LPARAM)`.

#include <windows.h>

namespace presetedit::win32 {

template <typename Owner>
LRESULT CALLBACK ownedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        owner->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner->window = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return owner->handleMessage(message, wParam, lParam);
}

} // namespace presetedit::win32
