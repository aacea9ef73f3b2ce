#include "win32/presetedit/knob_control.h"

#include "win32/presetedit/knob_accessible.h"
#include "win32/presetedit/owned_window.h"
#include "win32/presetedit/window_failure.h"
#include "win32/presetedit/window_text.h"

#include <oleacc.h>
#include <stdexcept>
#include <windowsx.h>

namespace presetedit::win32 {

namespace {

KnobKey knobKey(WPARAM virtualKey) {
    // The knob's keys are numbered as the virtual-key codes.
    if (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) {
        return static_cast<KnobKey>(virtualKey);
    }
    return KnobKey::Other;
}

// A temporary region, released on every path.
struct Region {
    HRGN handle;
    ~Region() { DeleteObject(handle); }
};

} // namespace

void KnobControl::registerClass(HINSTANCE instance) {
    WNDCLASSEXW knobClass{};
    knobClass.cbSize = sizeof knobClass;
    // Its own device context keeps the pen and brush the knob chose between its drawings.
    knobClass.style = CS_OWNDC;
    knobClass.lpfnWndProc = ownedWindowProc<KnobControl>;
    knobClass.hInstance = instance;
    knobClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No background brush: the knob paints its whole area.
    knobClass.lpszClassName = ClassName;
    RegisterClassExW(&knobClass);
}

KnobControl::KnobControl(HWND parent, int id, RECT place, const std::wstring& name)
    : knob(*this), accessibleName(name) {
    knob.OnChange = [this] {
        if (onChange) {
            onChange();
        }
        // After the window's handlers, which rewrite the read-out.
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
    };
    CreateWindowExW(0, ClassName, name.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left,
                    place.top, place.right - place.left, place.bottom - place.top, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                    reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), this);
    if (window == nullptr) {
        throw std::runtime_error(windowFailure("a knob"));
    }
}

KnobControl::~KnobControl() {
    if (accessible != nullptr) {
        // Clients may hold the object longer than the knob lives.
        accessible->detach();
        accessible->Release();
    }
    DestroyWindow(window);
}

std::wstring KnobControl::valueText() const {
    if (readout == nullptr) {
        return std::to_wstring(knob.Position());
    }
    return windowText(readout);
}

bool KnobControl::insideRegion(int x, int y) const {
    const Region disc{CreateEllipticRgn(0, 0, width(), height())};
    return PtInRegion(disc.handle, x, y) != FALSE;
}

void KnobControl::pointerAt(int x, int y) {
    lastPointer = {x, y};
    if (!trackingLeave) {
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
        trackingLeave = TrackMouseEvent(&leave) != FALSE;
    }
    knob.MouseMove(x, y);
}

LRESULT KnobControl::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        surface.emplace(GetDC(window));
        knob.onCreate();
        return 0;
    case WM_SIZE:
        knob.onResize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        knob.Paint();
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETFOCUS:
        knob.onFocusIn();
        return 0;
    case WM_KILLFOCUS:
        knob.onFocusOut();
        return 0;
    case WM_ENABLE:
        knob.onEnabledChanged();
        return 0;
    case WM_WINDOWPOSCHANGED:
        // After the default handling (WM_SIZE), once the visibility flag is the new one.
        DefWindowProcW(window, message, wParam, lParam);
        if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags &
             (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0) {
            knob.onVisibilityChanged();
        }
        return 0;
    case WM_SYSCOLORCHANGE:
        knob.onParentColorChanged(ColorRole::Parent);
        return 0;
    case WM_GETDLGCODE:
        // The arrow keys move the knob instead of the focus.
        return DefWindowProcW(window, message, wParam, lParam) | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (const KnobKey key = knobKey(wParam); key != KnobKey::Other) {
            knob.KeyDown(key);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        pointerAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave = false;
        lastPointer = {-1, -1};
        knob.onMouseLeave();
        return 0;
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        // The model takes the angle from the latest movement; a press at a new place counts as
        // a movement there first, as when the pointer jumped.
        if (x != lastPointer.x || y != lastPointer.y) {
            pointerAt(x, y);
        }
        if (insideRegion(x, y)) {
            knob.MouseDown(MouseButton::Left, x, y);
            // The drag goes on while the pointer is outside the knob.
            SetCapture(window);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        knob.MouseUp();
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_GETOBJECT:
        return accessibleObject(wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT KnobControl::accessibleObject(WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    }
    if (accessible == nullptr) {
        accessible = new KnobAccessible(*this);
    }
    return LresultFromObject(__uuidof(IAccessible), wParam, accessible);
}

int KnobControl::width() const {
    RECT client{};
    GetClientRect(window, &client);
    return client.right;
}

int KnobControl::height() const {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

bool KnobControl::isEnabled() const {
    return IsWindowEnabled(window) != FALSE;
}

bool KnobControl::isVisible() const {
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool KnobControl::hasFocus() const {
    return GetFocus() == window;
}

void KnobControl::takeFocus() {
    SetFocus(window);
}

void KnobControl::setSize(int side) {
    SetWindowPos(window, nullptr, 0, 0, side, side, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Canvas& KnobControl::canvas() {
    return *surface;
}

void KnobControl::invalidate() {
    InvalidateRect(window, nullptr, FALSE);
}

} // namespace presetedit::win32
