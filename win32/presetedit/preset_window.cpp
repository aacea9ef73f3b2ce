/*
 * Shows a PresetEditor as native controls and turns the user's clicks, typing and knob turns into
 * calls on it. The constructor makes the window, fits a font and the scaled layout to the monitor,
 * creates and places the controls, then wires the callbacks, and each step uses what the one
 * before left in `font`, `placed`, `rows` and `controls`. Edits travel from onCommand or a knob's
 * callback into the editor, whose onChange comes back through draw(). The `drawing` flag, set for
 * the length of draw(), stops that redraw from being taken for another edit.
 */
#include "win32/presetedit/preset_window.h"

#include "win32/common/file_dialog.h"
#include "win32/common/utf16.h"
#include "win32/presetedit/owned_window.h"
#include "win32/presetedit/window_failure.h"
#include "win32/presetedit/window_text.h"

#include <commctrl.h>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace presetedit::win32 {

using tonquill::win32::toUtf16;
using tonquill::win32::toUtf8;

namespace {

// The program's icon, as tonquill_win32_resources numbers it.
constexpr WORD AppIconId = 128;

// A parameter's controls report through ids of their own: FirstRowId + 4 x its index + the part.
constexpr int FirstRowId = 1000;
// PartCount is also the stride between two parameters' ids, so it must stay last.
enum RowPart { CheckPart, ValuePart, ArrowsPart, ReadoutPart, PartCount };

// For the parameter of index 2 and its ValuePart this gives 1000 + 2 * 4 + 1 = 1009. onCommand
// takes the id apart again: 9 / 4 is the index 2 and 9 % 4 is the part 1.
int rowId(const PresetParam& param, RowPart part) {
    return FirstRowId + static_cast<int>(param.index) * PartCount + part;
}

// A place inside a group counts from the group's corner; `origin` moves it into the window's
// client coordinates.
RECT rect(const Place& place, POINT origin) {
    return {origin.x + place.left, origin.y + place.top, origin.x + place.right(),
            origin.y + place.bottom()};
}

// The first of the layout's families that the system has; none: the system's choice.
std::wstring availableFamily(HDC dc, const std::vector<std::string_view>& families) {
    for (std::string_view family : families) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        const std::wstring name = toUtf16(family);
        // copy() writes no terminator. The zeroed structure and the limit of LF_FACESIZE - 1
        // characters leave one in place, even for a name that is cut short.
        name.copy(wanted.lfFaceName, LF_FACESIZE - 1);
        bool found = false;
        EnumFontFamiliesExW(
            dc, &wanted,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) -> int {
                *reinterpret_cast<bool*>(seen) = true;
                // The callback runs only for a font that matches, so the first call settles the
                // answer and 0 ends the enumeration.
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            return name;
        }
    }
    // With an empty face name CreateFontW picks a font by the other attributes fitToScale passes,
    // such as the swiss family.
    return {};
}

// Measures in whatever font is selected into `dc`, so the caller selects the one it means
// beforehand.
int textWidth(HDC dc, std::string_view text) {
    const std::wstring wide = toUtf16(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

// How this window draws a text in each kind of control: the text in the window's font, and
// what the system draws around it at the monitor's scale.
int drawnWidth(HDC dc, UINT dpi, TextPlace place, std::string_view text) {
    // Metrics are asked for at the given dpi, not the system's, so that the widths agree with a
    // font made for that same dpi. With an edge of 2 pixels, a button text 50 wide needs 4 * 2 +
    // 50 = 58.
    const int edge = GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    switch (place) {
    case TextPlace::IncludeBox:
        return GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + 2 * edge + textWidth(dc, text);
    case TextPlace::ListEntry:
        return GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) + 4 * edge + textWidth(dc, text);
    case TextPlace::GroupCaption:
        // The caption sits a few pixels in from the frame's corner, with a gap either side.
        return 16 + textWidth(dc, text);
    case TextPlace::Button:
        break;
    }
    return 4 * edge + textWidth(dc, text);
}

// A drop-down list's closed box is as high as its text field makes it; the field is set until
// the box has the height wanted. What the field reads back may differ from what it was given
// (Wine adds to it), so the correction goes on what was given.
void fitClosedHeight(HWND list, int height) {
    // An item index of -1 addresses the closed box's text field instead of an entry of the opened
    // list.
    auto field = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT closed{};
        GetWindowRect(list, &closed);
        // Negative when the box is too tall: for a wanted height of 21 and a box of 24 it is -3,
        // and a field given as 15 is next given as 12. Three attempts bound the loop if the height
        // never settles.
        const int missing = height - (closed.bottom - closed.top);
        if (missing == 0) {
            return;
        }
        field += missing;
        SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

std::string decimalPoint() {
    // Starts as a point, so there is a usable text if the locale call writes nothing.
    wchar_t point[8] = L".";
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, point, 8);
    return toUtf8(point);
}

// The reverse of rowId: null for ids outside the rows, such as the buttons' 900 and 901 or a
// label's -1. It takes the position in presetParams() for the parameter's index, so that table
// must stay in index order.
const PresetParam* rowParam(int id) {
    if (id < FirstRowId || id >= FirstRowId + static_cast<int>(ParamCount) * PartCount) {
        return nullptr;
    }
    return &presetParams()[static_cast<std::size_t>((id - FirstRowId) / PartCount)];
}

// The dialog's options own their strings, so the layout's texts are copied, each pattern into a
// list of one.
std::vector<boardload::FileFilter> fileFilters(const EditorLayout& layout) {
    std::vector<boardload::FileFilter> filters;
    for (const FileFilter& filter : layout.fileFilters) {
        filters.push_back({std::string(filter.description), {std::string(filter.pattern)}});
    }
    return filters;
}

} // namespace

PresetWindow::PresetWindow(HINSTANCE program) : instance(program) {
    // Must come before createControls, which makes knobs of this class.
    KnobControl::registerClass(instance);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ownedWindowProc<PresetWindow>;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(AppIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour stands in for a brush when given as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    // The result is not looked at: for a second window the class already exists and creation goes
    // on with it, while a class that is really missing shows up as a failed creation below.
    RegisterClassExW(&windowClass);

    // Made at the layout's size first; once the window knows its monitor's scale, the font
    // and the places follow it.
    const Place& first = editorLayout().window;
    // `this` reaches ownedWindowProc as the creation parameter, and that sets `window` on
    // WM_NCCREATE. So messages already arrive at handleMessage during this call, before there are
    // any controls.
    CreateWindowExW(0, ClassName, toUtf16(editorLayout().caption).c_str(), WS_OVERLAPPEDWINDOW,
                    first.left, first.top, first.width, first.height, nullptr, nullptr, instance,
                    this);
    if (window == nullptr) {
        throw std::runtime_error(windowFailure("the editor's window"));
    }
    // Must precede createControls, which reads its names and texts from `placed`, and
    // placeControls, which hands out `font`.
    fitToScale(GetDpiForWindow(window));
    SetWindowPos(window, nullptr, 0, 0, placed.window.width, placed.window.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    createControls();
    placeControls();
    setUp();
    connectToEditor();
}

// Only works out `font`, `scale` and `placed`; nothing on screen moves. The caller must follow it
// with placeControls once controls exist, as they still hold the earlier font until then.
void PresetWindow::fitToScale(UINT newDpi) {
    dpi = newDpi;
    // The layout's font at the monitor's scale; the places grow with the font that stands in.
    const EditorLayout& layout = editorLayout();
    HDC screen = GetDC(nullptr);
    // A negative height asks for the height of the characters without the font's internal leading.
    // A layout size of 12 at 144 dpi becomes -(12 * 144 / 96) = -18.
    HFONT scaled = CreateFontW(-MulDiv(layout.fontPixelSize, static_cast<int>(dpi), 96), 0, 0, 0,
                               FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                               availableFamily(screen, layout.fontFamilies).c_str());
    const HGDIOBJ before = SelectObject(screen, scaled);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    // The callback measures through `screen`, so this has to run while the new font is still
    // selected there.
    scale = fittingScale(layout, textWidth(screen, AverageWidthLetters), metrics.tmHeight,
                         [screen, newDpi](TextPlace place, std::string_view text) {
                             return drawnWidth(screen, newDpi, place, text);
                         });
    // A font can't be deleted while a device context holds it, and the screen's context goes back
    // as it was lent.
    SelectObject(screen, before);
    ReleaseDC(nullptr, screen);
    // Scaled from the original layout and not from the earlier `placed`, so that several monitor
    // changes don't multiply up.
    placed = scaledLayout(layout, scale);
    // The controls let go of the old font when they are given the new one.
    DeleteObject(std::exchange(font, scaled));
}

PresetWindow::~PresetWindow() {
    // Null once the user has closed the window, as WM_NCDESTROY clears it. Otherwise destroying it
    // here sends WM_DESTROY, and so calls onClosed from within the destructor. The font goes after
    // the controls that draw with it.
    if (window != nullptr) {
        DestroyWindow(window);
    }
    DeleteObject(font);
}

// For a child window the menu argument carries the control's id, which WM_COMMAND brings back to
// onCommand. Controls that nobody needs to tell apart by id pass -1.
HWND PresetWindow::createChild(const wchar_t* className, std::string_view text, DWORD style, int id,
                               DWORD extendedStyle) {
    // Placed with the others, once all are made.
    return CreateWindowExW(extendedStyle, className, toUtf16(text).c_str(),
                           WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void PresetWindow::fitLabel(HWND label) const {
    HDC dc = GetDC(label);
    // A context fresh from GetDC has the system's default font, not the label's, so the window's
    // font is selected for the measuring.
    const HGDIOBJ before = SelectObject(dc, font);
    const std::wstring text = windowText(label);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, before);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes only the left and top of `place`; the width and height come from the text as drawn, so
// `font` must be current.
void PresetWindow::placeLabel(HWND label, const Place& place, POINT origin) const {
    // Labels grow with their text from their top left corner.
    SetWindowPos(label, nullptr, origin.x + place.left, origin.y + place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    fitLabel(label);
}

void PresetWindow::createLabel(const TextLayout& layout) {
    // SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
    controls.emplace(layout.name, createChild(WC_STATICW, layout.text, SS_LEFT | SS_NOPREFIX, -1));
}

void PresetWindow::addHint(HWND control, const std::string& hint) {
    if (hint.empty()) {
        return;
    }
    std::wstring text = toUtf16(hint);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by its window handle, and the tooltip subclasses that control to see the
    // mouse itself, so no mouse messages need to be relayed to it.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(hints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void PresetWindow::createControls() {
    // Made before the rows, since createRow adds their hints to it. The window owns it, so it is
    // destroyed along with the window.
    hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
    for (const TextLayout* label :
         {&placed.versionLabel, &placed.creditLabel, &placed.fileNameLabel}) {
        createLabel(*label);
    }
    controls.emplace(placed.fileNameBox.name,
                     createChild(WC_EDITW, placed.fileNameBox.text, WS_TABSTOP | ES_AUTOHSCROLL,
                                 FileNameBoxId, WS_EX_CLIENTEDGE));
    for (const auto& [button, id] : {std::pair{&placed.loadButton, LoadButtonId},
                                     std::pair{&placed.saveButton, SaveButtonId}}) {
        controls.emplace(button->name,
                         createChild(WC_BUTTONW, button->text, WS_TABSTOP | BS_PUSHBUTTON, id));
    }
    for (const GroupLayout& group : placed.groups) {
        controls.emplace(group.name, createChild(WC_BUTTONW, group.caption, BS_GROUPBOX, -1));
    }
    for (const ParamLayout& row : placed.params) {
        createRow(row);
    }
    // Last, because it looks the controls up by name and all of them have to be in `controls` by
    // then.
    arrangeTabOrder();
}

// Fills just the handles of the row's own kind. The others stay null, and placeControls tells the
// kinds apart by that.
void PresetWindow::createRow(const ParamLayout& layout) {
    const PresetParam& p = *layout.param;
    Row& row = rows[p.index];
    HWND control = nullptr;
    switch (layout.control) {
    case ValueControl::ChoiceList:
        row.choice = createChild(WC_COMBOBOXW, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                 rowId(p, ValuePart));
        // The list is created without sorting, so an entry's index equals its place in `items`.
        // value() and drawValue() use that index as the parameter's value.
        for (std::string_view item : p.items) {
            SendMessageW(row.choice, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(toUtf16(item).c_str()));
        }
        control = row.choice;
        break;
    case ValueControl::SpinBox:
        row.number = createChild(WC_EDITW, std::to_string(p.defaultValue),
                                 WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, rowId(p, ValuePart),
                                 WS_EX_CLIENTEDGE);
        // UDS_SETBUDDYINT makes the arrows write their position into the number box.
        // UDS_NOTHOUSANDS keeps it plain digits, as drawValue compares the text with
        // std::to_wstring.
        row.arrows =
            createChild(UPDOWN_CLASSW, "", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                        rowId(p, ArrowsPart));
        // The buddy is set before the position, so that the position has a box to appear in.
        SendMessageW(row.arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(row.number), 0);
        SendMessageW(row.arrows, UDM_SETRANGE32, static_cast<WPARAM>(minValue(p)),
                     static_cast<LPARAM>(maxValue(p)));
        SendMessageW(row.arrows, UDM_SETPOS32, 0, static_cast<LPARAM>(p.defaultValue));
        control = row.number;
        break;
    case ValueControl::Knob:
        row.knob =
            std::make_unique<KnobControl>(window, rowId(p, ValuePart), RECT{}, toUtf16(p.caption));
        row.knob->model().SetPosition(p.defaultValue);
        row.readout = createChild(WC_STATICW, layout.readout->text, SS_LEFT | SS_NOPREFIX,
                                  rowId(p, ReadoutPart));
        controls.emplace(layout.readout->name, row.readout);
        row.knob->setReadout(row.readout);
        row.knob->setDescription(toUtf16(layout.hint));
        control = row.knob->handle();
        break;
    }
    addHint(control, layout.hint);
    row.check =
        createChild(WC_BUTTONW, p.caption, WS_TABSTOP | BS_AUTOCHECKBOX, rowId(p, CheckPart));
    // A spin box goes in by its number box; its arrows have no name and are reached through the
    // row alone.
    controls.emplace(std::string(p.name), control);
    controls.emplace(layout.includeBoxName, row.check);
}

// Runs at construction and again after each change of scale, so it depends on nothing but the
// current `font`, `dpi` and `placed`.
void PresetWindow::placeControls() {
    // Fonts come before places: a drop-down list's closed height depends on its font, and
    // fitClosedHeight corrects the height it finds.
    for (const auto& [name, control] : controls) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    const auto move = [](HWND control, RECT place) {
        SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    constexpr POINT windowOrigin{0, 0};
    for (const TextLayout* label :
         {&placed.versionLabel, &placed.creditLabel, &placed.fileNameLabel}) {
        placeLabel(control(label->name), label->place, windowOrigin);
    }
    for (const TextLayout* text : {&placed.fileNameBox, &placed.loadButton, &placed.saveButton}) {
        move(control(text->name), rect(text->place, windowOrigin));
    }
    for (const GroupLayout& group : placed.groups) {
        move(control(group.name), rect(group.place, windowOrigin));
    }
    for (const ParamLayout& layout : placed.params) {
        // A row's places count from its group's corner, though the controls are children of the
        // window and not of the frame.
        const Place& group = placed.group(layout.param->group).place;
        const POINT origin{group.left, group.top};
        const Row& row = rows[layout.param->index];
        const RECT place = rect(layout.valueControl, origin);
        move(row.check, rect(layout.includeBox, origin));
        if (row.choice != nullptr) {
            // As tall as its opened list; the closed box then gets the layout's height.
            RECT opened = place;
            // Room for every entry and one more for the closed box's share: 5 items at a height of
            // 21 add 6 * 21 = 126 pixels.
            opened.bottom +=
                static_cast<LONG>(layout.param->items.size() + 1) * layout.valueControl.height;
            move(row.choice, opened);
            fitClosedHeight(row.choice, layout.valueControl.height);
        } else if (row.number != nullptr) {
            // The number and its arrows share the layout's width, the arrows at the right.
            const LONG arrowsLeft = place.right - GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
            move(row.number, {place.left, place.top, arrowsLeft, place.bottom});
            move(row.arrows, {arrowsLeft, place.top, place.right, place.bottom});
        } else {
            move(row.knob->handle(), place);
            placeLabel(row.readout, layout.readout->place, origin);
        }
    }
}

void PresetWindow::arrangeTabOrder() {
    // Tab visits the window's children in their order from the top.
    HWND previous = HWND_TOP;
    // Each control goes directly beneath the one before, the first at the top. Every name here
    // must be in `controls`: control() gives null for an unknown one, which equals HWND_TOP, and
    // the next control would then jump above those already in order.
    for (std::string_view name : placed.tabOrder) {
        HWND next = control(name);
        SetWindowPos(next, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = next;
    }
    // The frames lie beneath what they hold.
    for (const GroupLayout& group : placed.groups) {
        SetWindowPos(control(group.name), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Number boxes and knobs got their defaults in createRow; a list shows no selection until it is
// given one.
void PresetWindow::setUp() {
    for (const PresetParam& p : presetParams()) {
        if (p.kind == ParamKind::Choice) {
            SendMessageW(rows[p.index].choice, CB_SETCURSEL, static_cast<WPARAM>(p.defaultValue),
                         0);
        }
    }
}

void PresetWindow::connectToEditor() {
    // Wired once the controls show the editor's first state, so that nothing of setting them up
    // reaches it as the user's.
    for (const PresetParam& p : presetParams()) {
        if (KnobControl* knob = rows[p.index].knob.get()) {
            // The callback holds a reference to `p`, so presetParams() has to return a table that
            // outlives the window. Lists, number boxes and check boxes need no such wiring, as
            // they report through WM_COMMAND.
            knob->onChange = [this, &p, knob] {
                if (!drawing) {
                    editor.setValue(p, knob->model().Position());
                }
            };
        }
    }
    editor.onChange = [this](const PresetEditor::Change& change) { draw(change); };
}

void PresetWindow::show(int showCommand) {
    ShowWindow(window, showCommand);
    // The window opens with the focus on the first control of the tab order.
    SetFocus(control(placed.tabOrder.front()));
}

// The map's std::less<> lets a string_view be looked up without building a string. An unknown name
// gives null.
HWND PresetWindow::control(std::string_view name) const {
    const auto found = controls.find(name);
    return found != controls.end() ? found->second : nullptr;
}

// Reads the control itself and not the editor, which is how onCommand learns what the user has
// just entered. A list without a selection gives CB_ERR, which is -1.
int PresetWindow::value(const PresetParam& param) const {
    const Row& row = rows[param.index];
    switch (param.kind) {
    case ParamKind::Choice:
        return static_cast<int>(SendMessageW(row.choice, CB_GETCURSEL, 0, 0));
    case ParamKind::Number:
        return numberTextValue(toUtf8(windowText(row.number)), minValue(param), maxValue(param));
    case ParamKind::Knob:
        return row.knob->model().Position();
    }
    return 0;
}

bool PresetWindow::isIncluded(const PresetParam& param) const {
    return SendMessageW(rows[param.index].check, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void PresetWindow::draw(const PresetEditor::Change& change) {
    // A plain flag is enough because the controls send their notifications synchronously: the
    // EN_CHANGE from SetWindowTextW reaches onCommand before that call returns.
    drawing = true;
    switch (change.part) {
    case PresetEditor::Part::Value:
        drawValue(*change.param);
        break;
    case PresetEditor::Part::Included:
        SendMessageW(rows[change.param->index].check, BM_SETCHECK,
                     editor.isIncluded(*change.param) ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case PresetEditor::Part::Edits:
        drawEdits();
        break;
    case PresetEditor::Part::FileName: {
        // Typing goes on where it was: the box is set only when the name is another.
        HWND box = control(placed.fileNameBox.name);
        if (const std::wstring name = toUtf16(editor.fileName()); name != windowText(box)) {
            SetWindowTextW(box, name.c_str());
        }
        break;
    }
    }
    drawing = false;
}

void PresetWindow::drawEdits() {
    // The title marks unsaved changes as the system's editors do.
    const std::wstring caption = toUtf16(editorLayout().caption);
    SetWindowTextW(window, (editor.hasUnsavedChanges() ? L"*" + caption : caption).c_str());
}

bool PresetWindow::takeEditKey(const MSG& message) {
    // AltGr counts as Ctrl and Alt together, so the test for Alt lets characters typed with it
    // through to the controls.
    if (message.message != WM_KEYDOWN || (GetKeyState(VK_CONTROL) & 0x8000) == 0 ||
        (GetKeyState(VK_MENU) & 0x8000) != 0 || GetFocus() == control(placed.fileNameBox.name)) {
        return false;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (message.wParam) {
    // A virtual key code for a letter is its capital whether or not Shift is down, so Shift is
    // asked for separately.
    case 'Z':
        shift ? editor.redo() : editor.undo();
        return true;
    case 'Y':
        editor.redo();
        return true;
    case '1':
    case '2':
        // switchSlot goes to the other slot, so it is called only when the key names the one not
        // being edited. With A in use Ctrl+1 changes nothing, yet still counts as handled.
        if (editor.editedSlot() !=
            (message.wParam == '1' ? PresetEditor::Slot::A : PresetEditor::Slot::B)) {
            editor.switchSlot();
        }
        return true;
    default:
        return false;
    }
}

void PresetWindow::closeUnlessKept() {
    const std::wstring caption = toUtf16(editorLayout().caption);
    // The question is put when the editor calls back for an answer. No lets go of the changes,
    // Cancel keeps the window, and Yes goes by what savePreset returns.
    const bool letGo = editor.letGoOfUnsavedSlots([this, &caption] {
        const int answer = MessageBoxW(window, toUtf16(editor.unsavedChangesText()).c_str(),
                                       caption.c_str(), MB_YESNOCANCEL | MB_ICONWARNING);
        // A save that was cancelled or failed keeps the window, and the changes with it.
        return answer == IDNO || (answer == IDYES && savePreset());
    });
    if (letGo) {
        DestroyWindow(window);
    }
}

void PresetWindow::drawValue(const PresetParam& param) {
    const Row& row = rows[param.index];
    const int newValue = editor.value(param);
    switch (param.kind) {
    case ParamKind::Choice:
        SendMessageW(row.choice, CB_SETCURSEL, static_cast<WPARAM>(newValue), 0);
        break;
    case ParamKind::Number:
        // Typing goes on where it was while the text reads as the number.
        if (const std::wstring shown = std::to_wstring(newValue); shown != windowText(row.number)) {
            SetWindowTextW(row.number, shown.c_str());
            // Setting the text puts the caret at the start; an empty selection at the end lets
            // typing continue there. A box reading "042" for the value 42 differs as text, so it
            // becomes "42" with the caret after the 2.
            const auto end = static_cast<WPARAM>(shown.size());
            SendMessageW(row.number, EM_SETSEL, end, static_cast<LPARAM>(end));
        }
        break;
    case ParamKind::Knob:
        if (row.knob->model().Position() != newValue) {
            row.knob->model().SetPosition(newValue);
        }
        // The decimal sign is asked for at each drawing, so a change of the regional settings
        // shows at the next one. The label must be fitted after its text is set, as its size comes
        // from the text.
        SetWindowTextW(row.readout, toUtf16(editor.readout(param, decimalPoint())).c_str());
        fitLabel(row.readout);
        break;
    }
}

void PresetWindow::onCommand(int id, int code, HWND from) {
    if (drawing) {
        return;
    }
    if (id == LoadButtonId && code == BN_CLICKED) {
        loadPreset();
    } else if (id == SaveButtonId && code == BN_CLICKED) {
        savePreset();
    } else if (id == FileNameBoxId && code == EN_CHANGE) {
        editor.setFileName(toUtf8(windowText(from)));
    } else if (const PresetParam* p = rowParam(id)) {
        switch ((id - FirstRowId) % PartCount) {
        case CheckPart:
            if (code == BN_CLICKED) {
                // An automatic check box has already flipped when it reports the click, so this
                // reads the new state.
                editor.setIncluded(*p, SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
            }
            break;
        case ValuePart:
            // One test serves both kinds of control: the codes of lists and of edit boxes don't
            // overlap. A click on the arrows comes this way too, since they write into the number
            // box and that reports EN_CHANGE.
            if (code == CBN_SELCHANGE || code == EN_CHANGE) {
                editor.setValue(*p, value(*p));
            }
            break;
        default:
            break;
        }
    }
}

void PresetWindow::loadPreset() {
    tonquill::win32::FileDialogOptions open;
    open.filters = fileFilters(placed);
    // Drops the extension's first character, so the layout's extension must not be empty:
    // substr(1) would throw.
    open.defaultExtension = placed.defaultExtension.substr(1);
    open.initialName = editor.fileName();
    if (const std::optional<std::string> path = tonquill::win32::runFileDialog(window, open)) {
        loadPresetFile(*path);
    }
}

PresetFileStatus PresetWindow::loadPresetFile(const std::string& path) {
    // No control is set here; whatever the load changes is shown when the editor reports it to
    // draw().
    const PresetFileResult result = editor.loadFile(path, path);
    if (result.readFailed()) {
        std::puts(ReadFailedText);
        // Seen now, not when the program ends: a file manager's log may be all the user has.
        std::fflush(stdout);
    }
    return result.status;
}

bool PresetWindow::savePreset() {
    tonquill::win32::FileDialogOptions save;
    save.save = true;
    save.filters = fileFilters(placed);
    save.defaultExtension = placed.defaultExtension.substr(1);
    save.initialName = editor.fileName();
    const std::optional<std::string> path = tonquill::win32::runFileDialog(window, save);
    // A cancelled dialog returns false without a message, just as a failed save does after its
    // own, and closeUnlessKept keeps the window for both.
    if (!path) {
        return false;
    }
    const PresetFileResult result = editor.saveFile(*path);
    // A save that fails in silence would leave the user believing the preset is on disk.
    if (!result.ok()) {
        MessageBoxW(window, toUtf16(PresetEditor::saveFailedText(*path, result)).c_str(),
                    L"Save Preset", MB_OK | MB_ICONWARNING);
    }
    return result.ok();
}

// Called by ownedWindowProc from WM_NCCREATE on, but not for WM_NCDESTROY, which that function
// handles itself.
LRESULT PresetWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    // Answered without DefWindowProcW, which would give the focus to the window itself and take it
    // from the control.
    case WM_ACTIVATE:
        // A window that is no dialog keeps its focused control across activations itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            focusBeforeDeactivation = GetFocus();
        } else if (focusBeforeDeactivation != nullptr) {
            SetFocus(focusBeforeDeactivation);
        }
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: the font and the places follow it, at the place
        // the system suggests.
        fitToScale(HIWORD(wParam));
        placeControls();
        // Only the corner is taken from the suggestion. The size comes from `placed`, which
        // follows the measured font and need not grow in exact step with the dpi.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested.left, suggested.top, placed.window.width,
                     placed.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    // The system sends this to top-level windows only, so the knobs hear of new colours through
    // here.
    case WM_SYSCOLORCHANGE:
        for (const Row& row : rows) {
            if (row.knob) {
                SendMessageW(row.knob->handle(), WM_SYSCOLORCHANGE, wParam, lParam);
            }
        }
        return 0;
    case WM_CLOSE:
        // Returning 0 without the default handling matters: DefWindowProcW would destroy the
        // window whatever the user answered.
        closeUnlessKept();
        return 0;
    case WM_DESTROY:
        // onClosed must not delete this object, because ownedWindowProc still writes to it when
        // WM_NCDESTROY follows.
        if (onClosed) {
            onClosed();
        }
        return 0;
    default:
        break;
    }
    // WM_NCCREATE ends up here as well, and its default answer is what lets the creation go on.
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace presetedit::win32
