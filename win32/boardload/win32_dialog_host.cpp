#include "win32/boardload/win32_dialog_host.h"

#include "boardload/dialog_layout.h"
#include "boardload/file_filter.h"
#include "win32/boardload/dialog_template.h"
#include "win32/boardload/message_box.h"
#include "win32/common/file_dialog.h"
#include "win32/common/utf16.h"

#include <commctrl.h>
#include <shellapi.h>
#include <string>
#include <vector>

namespace boardload::win32 {

namespace {

using tonquill::win32::toUtf16;
using tonquill::win32::toUtf8;

// The progress bar's class and the version 6 look of all controls.
void initCommonControls() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                     ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)done;
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void redrawText(HWND control, const std::string& text) {
    const std::wstring wide = toUtf16(text);
    // Setting the text the user has just typed would move the cursor.
    if (windowText(control) != wide) {
        SetWindowTextW(control, wide.c_str());
    }
}

// An entry shows on one line; the model keeps the text as it was given.
std::wstring shownEntry(const std::string& entry) {
    std::wstring shown = toUtf16(entry);
    for (wchar_t& c : shown) {
        if (c == L'\n') {
            c = L' ';
        }
    }
    return shown;
}

std::wstring listEntry(HWND combo, int index) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    std::wstring text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    return text;
}

void redrawList(HWND combo, const std::vector<std::string>& entries, int selection) {
    bool same = SendMessageW(combo, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(entries.size());
    for (std::size_t i = 0; same && i < entries.size(); ++i) {
        same = listEntry(combo, static_cast<int>(i)) == shownEntry(entries[i]);
    }
    if (!same) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const std::string& entry : entries) {
            const std::wstring shown = shownEntry(entry);
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
    }
    if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != selection) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    }
}

void redrawBar(HWND bar, const ProgressBarState& state) {
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    if (range.iLow != state.low || range.iHigh != state.high) {
        SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(state.low),
                     static_cast<LPARAM>(state.high));
    }
    // A position below the range shows an empty bar.
    const int position = state.position < state.low ? state.low : state.position;
    if (SendMessageW(bar, PBM_GETPOS, 0, 0) != position) {
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }
}

bool isButtonPress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return true;
    default:
        return false;
    }
}

// A plain press of Escape, as the dialog's Cancel takes it: not a key held down.
bool isEscapePress(const MSG& message) {
    constexpr LPARAM WasDown = LPARAM{1} << 30;
    return (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
           message.wParam == VK_ESCAPE && (message.lParam & WasDown) == 0;
}

} // namespace

Win32DialogHost::Win32DialogHost(Dialog& hostedDialog, HWND ownerWindow, Wakeup* cancelWakeup)
    : owner(ownerWindow), cancelTo(cancelWakeup), input(*this, cancelWakeup) {
    initCommonControls();
    load(hostedDialog);
    const DialogTemplate& layout = windowTemplate(hostedDialog.templateId());
    const std::vector<std::uint32_t> bytes = buildDialogTemplate(layout);
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                               reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                               dialogProcedure, reinterpret_cast<LPARAM>(this));
    if (dialogWindow == nullptr) {
        return;
    }
    for (const int size : {ICON_BIG, ICON_SMALL}) {
        const int pixels = GetSystemMetrics(size == ICON_BIG ? SM_CXICON : SM_CXSMICON);
        HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IdAppIcon), IMAGE_ICON,
                                 pixels, pixels, LR_SHARED);
        SendMessageW(dialogWindow, WM_SETICON, static_cast<WPARAM>(size),
                     reinterpret_cast<LPARAM>(icon));
    }
    for (const ControlTemplate& control : layout.controls) {
        if (control.id != IdNone) {
            kinds[control.id] = control.kind;
            controlChanged(control.id);
        }
    }
    addDialogWindow(*this);
}

Win32DialogHost::~Win32DialogHost() {
    if (dialogWindow == nullptr) {
        return;
    }
    removeDialogWindow(*this);
    SetWindowLongPtrW(dialogWindow, DWLP_USER, 0);
    DestroyWindow(dialogWindow);
}

void Win32DialogHost::initialise() {
    start();
}

int Win32DialogHost::run() {
    if (dialogWindow == nullptr) {
        return -1;
    }
    initialise();
    if (!endedWith) { // not ended by its own initialisation
        if (owner != nullptr) {
            EnableWindow(owner, FALSE);
        }
        ShowWindow(dialogWindow, SW_SHOW);
        runUntilEnded();
        if (owner != nullptr) {
            // Before the window goes, so that the owner is the one activated.
            EnableWindow(owner, TRUE);
        }
        ShowWindow(dialogWindow, SW_HIDE);
    }
    return *endedWith == IdOk ? IdOk : IdCancel;
}

int Win32DialogHost::runUntilEnded() {
    while (!endedWith) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is asked to end: the loop beneath gets the request too.
            if (got == 0) {
                PostQuitMessage(static_cast<int>(message.wParam));
            }
            endedWith = IdCancel;
            break;
        }
        dispatchDialogMessage(message);
    }
    return *endedWith;
}

HWND Win32DialogHost::control(int id) const {
    return kinds.count(id) != 0 ? GetDlgItem(dialogWindow, id) : nullptr;
}

INT_PTR CALLBACK Win32DialogHost::dialogProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* host = reinterpret_cast<Win32DialogHost*>(lParam);
        host->dialogWindow = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return FALSE; // the dialog sets the focus itself
    }
    auto* host = reinterpret_cast<Win32DialogHost*>(GetWindowLongPtrW(window, DWLP_USER));
    return host != nullptr && host->handle(message, wParam, lParam) ? TRUE : FALSE;
}

bool Win32DialogHost::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        command(LOWORD(wParam), HIWORD(wParam));
        return true;
    case WM_CLOSE:
        input.cancel();
        return true;
    case WM_SYSCOMMAND:
        for (const MenuEntry& entry : systemMenu()) {
            // The system keeps the low four bits of a command to itself.
            if ((wParam & 0xFFF0) == (entry.commandId & 0xFFF0)) {
                input.chooseSystemMenuEntry(entry.commandId);
                return true;
            }
        }
        return false;
    case WM_DROPFILES:
        filesDropped(wParam);
        return true;
    case WM_LBUTTONDOWN:
        input.pressBackground();
        return true;
    case WM_HELP:
        input.pressHelpKey();
        return true;
    default:
        (void)lParam;
        return false;
    }
}

void Win32DialogHost::command(int id, int notification) {
    if (redrawing) {
        return;
    }
    // Escape and the close box come as IdCancel whether the template has the button or not.
    const auto found = kinds.find(id);
    if (found == kinds.end()) {
        if (id == IdCancel) {
            input.cancel();
        }
        return;
    }
    switch (found->second) {
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
    case ControlKind::RadioButton:
    case ControlKind::Label: // STN_CLICKED is BN_CLICKED
        if (notification == BN_CLICKED) {
            input.click(id);
        }
        break;
    case ControlKind::DropDownList:
        if (notification == CBN_SELCHANGE) {
            input.choose(id, static_cast<int>(SendMessageW(control(id), CB_GETCURSEL, 0, 0)));
        }
        break;
    case ControlKind::Edit:
        if (notification == EN_CHANGE) {
            input.type(id, toUtf8(windowText(control(id))));
        }
        break;
    case ControlKind::GroupBox:
    case ControlKind::Icon:
    case ControlKind::ProgressBar:
        break;
    }
}

void Win32DialogHost::filesDropped(WPARAM dropHandle) {
    auto* drop = reinterpret_cast<HDROP>(dropHandle);
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(toUtf8(path));
    }
    DragFinish(drop);
    if (!paths.empty()) {
        input.drop(paths);
    }
}

bool Win32DialogHost::takes(const MSG& message) {
    if (!input.busy()) {
        return false;
    }
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        if (isEscapePress(message)) {
            input.cancel();
        }
        // Alt+F4 closes the window, which is the cancel; the rest would reach the controls.
        return !(message.message == WM_SYSKEYDOWN && message.wParam == VK_F4);
    }
    // The Cancel button's clicks go on to it, and from it to the guard as the cancel.
    return isButtonPress(message.message) && message.hwnd != control(IdCancel);
}

void Win32DialogHost::controlChanged(int id) {
    const HWND handle = control(id);
    if (handle == nullptr) {
        return;
    }
    const ControlStates& model = controls();
    redrawing = true;
    if ((IsWindowEnabled(handle) != FALSE) != model.isControlEnabled(id)) {
        EnableWindow(handle, model.isControlEnabled(id) ? TRUE : FALSE);
    }
    if ((IsWindowVisible(handle) != FALSE) != model.isControlShown(id)) {
        ShowWindow(handle, model.isControlShown(id) ? SW_SHOWNA : SW_HIDE);
    }
    switch (kinds.at(id)) {
    case ControlKind::RadioButton:
        SendMessageW(handle, BM_SETCHECK, model.isChecked(id) ? BST_CHECKED : BST_UNCHECKED, 0);
        redrawText(handle, model.controlText(id));
        break;
    case ControlKind::DropDownList:
        redrawList(handle, model.comboItems(id), model.comboSelection(id));
        break;
    case ControlKind::ProgressBar:
        redrawBar(handle, model.progressBar(id));
        break;
    case ControlKind::Icon:
        break;
    case ControlKind::GroupBox:
    case ControlKind::Label:
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
    case ControlKind::Edit:
        redrawText(handle, model.controlText(id));
        break;
    }
    redrawing = false;
}

void Win32DialogHost::focusControl(int id) {
    // As the dialog manager does for Tab: an edit that the focus comes to has its text selected.
    if (const HWND handle = control(id)) {
        SendMessageW(dialogWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(handle), TRUE);
    }
}

void Win32DialogHost::focusDialog() {
    SetFocus(dialogWindow);
}

MessageResult Win32DialogHost::messageBox(const std::string& text, const std::string& caption,
                                          MessageButtons buttons, MessageIcon icon) {
    return runMessageBox(dialogWindow, text, caption, buttons, icon);
}

std::optional<std::string> Win32DialogHost::fileDialog(const FileDialogRequest& request) {
    return tonquill::win32::runFileDialog(dialogWindow,
                                          {.save = request.save,
                                           .filters = parseFileFilter(request.filter),
                                           .defaultExtension = request.defaultExtension,
                                           .initialName = request.initialName,
                                           .promptOverwrite = request.promptOverwrite,
                                           .pathMustExist = request.pathMustExist,
                                           .resizable = request.resizable});
}

int Win32DialogHost::runModal(Dialog& nested) {
    Win32DialogHost nestedHost(nested, dialogWindow, cancelTo);
    return nestedHost.run();
}

void Win32DialogHost::endDialog(int result) {
    endedWith = result;
}

PendingMessage Win32DialogHost::takeOneMessage() {
    return input.takeOneMessage();
}

void Win32DialogHost::appendSystemMenuEntry(unsigned commandId, const std::string& text) {
    TemplateHost::appendSystemMenuEntry(commandId, text);
    if (HMENU menu = GetSystemMenu(dialogWindow, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, commandId, toUtf16(text).c_str());
    }
}

void Win32DialogHost::acceptDroppedFiles(bool accept) {
    TemplateHost::acceptDroppedFiles(accept);
    DragAcceptFiles(dialogWindow, accept ? TRUE : FALSE);
    // The file manager may run with less privilege than the loader: its drop, and the messages
    // that carry it, are let through to this window.
    if (accept) {
        constexpr UINT CopyGlobalData = 0x0049;
        for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, CopyGlobalData}) {
            ChangeWindowMessageFilterEx(dialogWindow, message, MSGFLT_ALLOW, nullptr);
        }
    }
}

void Win32DialogHost::phaseChanged(UpdatePhase phase) {
    input.phaseChanged(phase);
}

} // namespace boardload::win32
