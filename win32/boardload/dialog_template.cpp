#include "win32/boardload/dialog_template.h"

#include "boardload/dialog_layout.h"
#include "win32/common/utf16.h"

#include <commctrl.h>
#include <cstring>
#include <string>

namespace boardload::win32 {

namespace {

bool hasStyle(const ControlTemplate& control, std::uint32_t style) {
    return (control.style & style) != 0;
}

// Appends WORDs and DWORDs to a buffer of bytes, aligned as the template's fields are.
class TemplateWriter {
public:
    void word(unsigned value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    void dword(std::uint32_t value) {
        word(value & 0xFFFF);
        word(value >> 16);
    }
    void text(const std::wstring& value) {
        for (wchar_t c : value) {
            word(static_cast<unsigned>(c));
        }
        word(0);
    }
    void ordinal(unsigned value) {
        word(0xFFFF);
        word(value);
    }
    void alignToDword() {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
    }
    std::vector<std::uint32_t> finish() {
        alignToDword();
        std::vector<std::uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }

private:
    std::vector<std::uint8_t> bytes;
};

DWORD dialogStyle(const DialogTemplate& dialog) {
    DWORD style = DS_SETFONT | DS_CENTER | DS_3DLOOK;
    if ((dialog.style & DialogPopup) != 0) {
        style |= WS_POPUP;
    }
    if ((dialog.style & DialogCaption) != 0) {
        style |= WS_CAPTION;
    }
    if ((dialog.style & DialogSystemMenu) != 0) {
        style |= WS_SYSMENU;
    }
    if ((dialog.style & DialogMinimizeBox) != 0) {
        style |= WS_MINIMIZEBOX;
    }
    if ((dialog.style & DialogModalFrame) != 0) {
        style |= DS_MODALFRAME;
    }
    return style;
}

DWORD kindStyle(const ControlTemplate& control) {
    switch (control.kind) {
    case ControlKind::GroupBox:
        return BS_GROUPBOX;
    case ControlKind::RadioButton:
        // The check mark is the model's: a click reports itself and the host draws the mark.
        return BS_RADIOBUTTON | WS_TABSTOP;
    case ControlKind::Label: {
        // Paths and board texts are shown as they are: an '&' is no mnemonic.
        DWORD style = (hasStyle(control, StyleAlignCenter) ? SS_CENTER : SS_LEFT) | SS_NOPREFIX;
        if (hasStyle(control, StyleSunken)) {
            style |= SS_SUNKEN;
        }
        if (reportsClicks(control)) {
            style |= SS_NOTIFY;
        }
        return style;
    }
    case ControlKind::Icon:
        return SS_ICON;
    case ControlKind::PushButton:
        return BS_PUSHBUTTON | WS_TABSTOP;
    case ControlKind::DefaultButton:
        return BS_DEFPUSHBUTTON | WS_TABSTOP;
    case ControlKind::DropDownList:
        // Not CBS_SORT: the model sorts, and the list shows its order.
        return CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    case ControlKind::Edit:
        return (hasStyle(control, StyleAutoScroll) ? ES_AUTOHSCROLL : 0) |
               (hasStyle(control, StyleBorder) ? WS_BORDER : 0) | WS_TABSTOP;
    case ControlKind::ProgressBar:
        return hasStyle(control, StyleSmooth) ? PBS_SMOOTH : 0;
    }
    return 0;
}

} // namespace

DWORD controlStyle(const ControlTemplate& control) {
    DWORD style = WS_CHILD | kindStyle(control);
    if (!hasStyle(control, StyleHidden)) {
        style |= WS_VISIBLE;
    }
    if (hasStyle(control, StyleDisabled)) {
        style |= WS_DISABLED;
    }
    if (hasStyle(control, StyleGroupStart)) {
        style |= WS_GROUP;
    }
    return style;
}

const wchar_t* controlClass(ControlKind kind) {
    switch (kind) {
    case ControlKind::GroupBox:
    case ControlKind::RadioButton:
    case ControlKind::PushButton:
    case ControlKind::DefaultButton:
        return WC_BUTTONW;
    case ControlKind::Label:
    case ControlKind::Icon:
        return WC_STATICW;
    case ControlKind::DropDownList:
        return WC_COMBOBOXW;
    case ControlKind::Edit:
        return WC_EDITW;
    case ControlKind::ProgressBar:
        return PROGRESS_CLASSW;
    }
    return WC_STATICW;
}

std::vector<std::uint32_t> buildDialogTemplate(const DialogTemplate& dialog) {
    TemplateWriter out;
    out.word(1);      // dlgVer
    out.word(0xFFFF); // signature: DLGTEMPLATEEX
    out.dword(0);     // helpID
    out.dword((dialog.style & DialogAppWindow) != 0 ? WS_EX_APPWINDOW : 0);
    out.dword(dialogStyle(dialog));
    out.word(static_cast<unsigned>(dialog.controls.size()));
    out.word(0); // x, y: centred (DS_CENTER)
    out.word(0);
    out.word(static_cast<unsigned>(dialog.width));
    out.word(static_cast<unsigned>(dialog.height));
    out.word(0); // no menu
    out.word(0); // the dialog class
    out.text(tonquill::win32::toUtf16(dialog.caption));
    out.word(static_cast<unsigned>(dialog.fontPoints));
    out.word(FW_NORMAL);
    out.word(DEFAULT_CHARSET << 8); // italic 0, then the character set
    out.text(tonquill::win32::toUtf16(dialog.fontName));

    for (const ControlTemplate& control : dialog.controls) {
        out.alignToDword();
        out.dword(0); // helpID
        out.dword(0); // exStyle
        out.dword(controlStyle(control));
        out.word(static_cast<unsigned>(control.rect.x));
        out.word(static_cast<unsigned>(control.rect.y));
        out.word(static_cast<unsigned>(control.rect.width));
        out.word(static_cast<unsigned>(control.rect.height));
        out.dword(static_cast<std::uint32_t>(control.id)); // IdNone: IDC_STATIC
        out.text(controlClass(control.kind));
        if (control.kind == ControlKind::Icon) {
            out.ordinal(IdAppIcon);
        } else {
            out.text(tonquill::win32::toUtf16(control.text));
        }
        out.word(0); // no creation data
    }
    return out.finish();
}

} // namespace boardload::win32
