// The preset editor's Win32 window in this process under Wine, driven by the messages a user's
// keys and mouse send: its controls at the layout's places and in its tab order, Load and Save
// through the system's file dialogs, the saved file against `tonquill preset write`, the knob
// by keys and mouse, and the knob to assistive technology.

#include "presetedit/editor_scale.h"
#include "tests/cli/tonquill_run.h"
#include "tests/win32_loader/win32_test_support.h"
#include "win32/common/utf16.h"
#include "win32/presetedit/preset_window.h"
#include "win32/presetedit/window_text.h"

#include <commctrl.h>
#include <dlgs.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <oleacc.h>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>
#include <windowsx.h>

namespace presetedit::win32 {
namespace {

using tonquill::win32::toUtf16;
using tonquill::win32::toUtf8;
using Bytes = std::vector<std::uint8_t>;

const PresetParam& param(std::string_view name) {
    return *findParam(name);
}

// A file named in UTF-8, as the core names it.
Bytes contents(const std::string& path) {
    std::ifstream in(std::filesystem::path(toUtf16(path)), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs what the window's queue holds, as the program's message loop does.
void pump(HWND dialog) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// A control's place in its window's client area.
Place placeOf(HWND control, HWND window) {
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&box), 2);
    return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

// The up-down arrows whose buddy is the number box.
HWND arrowsOf(HWND window, HWND number) {
    for (HWND arrows = FindWindowExW(window, nullptr, UPDOWN_CLASSW, nullptr); arrows != nullptr;
         arrows = FindWindowExW(window, arrows, UPDOWN_CLASSW, nullptr)) {
        if (reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)) == number) {
            return arrows;
        }
    }
    return nullptr;
}

// What a file dialog showed: its file types and the name it offered.
struct FileDialogSeen {
    bool shown = false;
    std::vector<std::wstring> fileTypes;
    std::wstring offeredName;
};

// Answers a file dialog with a name (typed into its name box, then OK), or cancels it.
FileDialogSeen answerFileDialog(HWND dialog, const std::optional<std::string>& name) {
    FileDialogSeen seen{true, {}, {}};
    HWND types = GetDlgItem(dialog, cmb1);
    const auto count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = L"";
        SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        seen.fileTypes.emplace_back(text);
    }
    HWND nameBox = GetDlgItem(dialog, cmb13);
    if (nameBox == nullptr) {
        nameBox = GetDlgItem(dialog, edt1);
    }
    seen.offeredName = windowText(nameBox);
    if (name) {
        SetWindowTextW(nameBox, toUtf16(*name).c_str());
    }
    boardload::win32::test::press(dialog, name ? IDOK : IDCANCEL);
    return seen;
}

class PresetWindowTest : public ::testing::Test {
protected:
    PresetWindowTest() : window(GetModuleHandleW(nullptr)) {
        window.show(SW_SHOWNORMAL);
        pump(window.handle());
    }

    HWND control(std::string_view name) const {
        HWND found = window.control(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Every control where the window's layout, scaled for its font, puts it.
    void expectControlsAtTheLayoutsPlaces() const {
        const EditorLayout& layout = window.layout();
        EXPECT_EQ(layout.window.width,
                  scaledLayout(editorLayout(), window.layoutScale()).window.width);
        RECT frame{};
        GetWindowRect(window.handle(), &frame);
        EXPECT_EQ(frame.right - frame.left, layout.window.width);
        EXPECT_EQ(frame.bottom - frame.top, layout.window.height);

        for (const GroupLayout& group : layout.groups) {
            EXPECT_EQ(placeOf(control(group.name), window.handle()), group.place) << group.name;
            EXPECT_EQ(toUtf8(windowText(control(group.name))), group.caption);
        }
        const auto within = [&](const ParamLayout& row, const Place& place) {
            const Place& group = layout.group(row.param->group).place;
            return Place{group.left + place.left, group.top + place.top, place.width, place.height};
        };
        for (const ParamLayout& row : layout.params) {
            const std::string name(row.param->name);
            EXPECT_EQ(placeOf(control(row.includeBoxName), window.handle()),
                      within(row, row.includeBox))
                << row.includeBoxName;
            EXPECT_EQ(toUtf8(windowText(control(row.includeBoxName))), row.param->caption);
            Place value = placeOf(control(name), window.handle());
            if (row.control == ValueControl::SpinBox) {
                // The number and its arrows share the row's width.
                HWND arrows = arrowsOf(window.handle(), control(name));
                EXPECT_NE(arrows, nullptr) << name;
                value.width = placeOf(arrows, window.handle()).right() - value.left;
            }
            EXPECT_EQ(value, within(row, row.valueControl)) << name;
            if (row.readout) {
                const Place label = placeOf(control(row.readout->name), window.handle());
                const Place wanted = within(row, row.readout->place);
                EXPECT_EQ(label.left, wanted.left) << row.readout->name;
                EXPECT_EQ(label.top, wanted.top) << row.readout->name;
            }
        }
        for (const TextLayout* text :
             {&layout.fileNameBox, &layout.loadButton, &layout.saveButton}) {
            EXPECT_EQ(placeOf(control(text->name), window.handle()), text->place) << text->name;
        }
    }
    // A button pressed as the mouse or the space bar presses it.
    void click(std::string_view name) {
        SendMessageW(control(name), BM_CLICK, 0, 0);
        pump(window.handle());
    }
    void key(HWND target, WPARAM virtualKey) {
        PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
        PostMessageW(target, WM_KEYUP, virtualKey, 1 | (3u << 30));
        pump(window.handle());
    }
    void mouse(HWND target, UINT message, int x, int y) {
        PostMessageW(target, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
        pump(window.handle());
    }
    // Load or Save, its file dialog (by its caption) answered with path.
    FileDialogSeen runFileDialog(std::string_view button, std::string caption,
                                 const std::optional<std::string>& path) {
        FileDialogSeen seen;
        const boardload::win32::test::WhenShown dialog(
            std::move(caption), [&](HWND shown) { seen = answerFileDialog(shown, path); });
        click(button);
        return seen;
    }
    std::string readout(std::string_view knob) const {
        return toUtf8(windowText(window.control(std::string(knob) + "Label")));
    }

    // A file of the test's folder, its name in UTF-8.
    std::string path(std::string_view name) const {
        return toUtf8((folder.root() / std::filesystem::path(toUtf16(name))).wstring());
    }

    PresetWindow window;
    const tonquill::test::TempDir folder;
};

TEST_F(PresetWindowTest, ControlsSitWhereTheLayoutPutsThemAndTabFollowsItsOrder) {
    const EditorLayout& layout = window.layout();
    EXPECT_EQ(toUtf8(windowText(window.handle())), "Quendal Q4/Q6S Preset Editor");
    expectControlsAtTheLayoutsPlaces();
    // The hints, in the window's tooltips.
    HWND tips = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND found, LPARAM into) -> BOOL {
            wchar_t className[32] = L"";
            GetClassNameW(found, className, 32);
            if (std::wstring_view(className) != TOOLTIPS_CLASSW) {
                return TRUE;
            }
            *reinterpret_cast<HWND*>(into) = found;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    for (const ParamLayout& row : layout.params) {
        wchar_t hint[80] = L"";
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window.handle();
        tool.uId = reinterpret_cast<UINT_PTR>(control(row.param->name));
        tool.lpszText = hint;
        SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
        EXPECT_EQ(toUtf8(hint), row.hint) << row.param->name;
    }
    // Tab from the first control visits them all in the layout's order, and comes round again.
    std::vector<std::string_view> visited;
    HWND focus = control(layout.tabOrder.front());
    EXPECT_EQ(GetFocus(), focus);
    for (std::size_t i = 0; i < layout.tabOrder.size(); ++i) {
        for (std::string_view name : layout.tabOrder) {
            if (window.control(name) == focus) {
                visited.push_back(name);
            }
        }
        key(focus, VK_TAB);
        focus = GetFocus();
    }
    EXPECT_EQ(visited, layout.tabOrder);
    EXPECT_EQ(focus, control(layout.tabOrder.front()));
}

TEST_F(PresetWindowTest, AMonitorOfAnotherScaleScalesTheFontAndThePlaces) {
    const double down = window.layoutScale().down();
    // Moved onto a monitor of 144 dots per inch, as the system tells it.
    RECT suggested{40, 50, 40 + 1000, 50 + 1000};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    pump(window.handle());
    EXPECT_GT(window.layoutScale().down(), 1.4 * down);
    RECT frame{};
    GetWindowRect(window.handle(), &frame);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 50);
    expectControlsAtTheLayoutsPlaces();
    // The knob keeps its round shape at the larger size.
    const Place knob = placeOf(window.knob(param("GeneralOutputLevel")).handle(), window.handle());
    EXPECT_EQ(knob.width, knob.height);
    EXPECT_GT(knob.width, 90);
}

TEST_F(PresetWindowTest, LoadShowsThePresetsValuesAndSaveWritesWhatTonquillWrites) {
    // Named beyond any one code page: the names cross the core in UTF-8.
    const std::string preset = path("Warm Hall B\xc3\xbchne \xe2\x98\x83.TQP");
    const std::string written = folder.path("written.TQP");
    const std::vector<std::string> settings = {"--include",     "all",           "ReverbType=2",
                                               "ReverbTime=90", "ChorusOnOff=0", "EqLowGain=80",
                                               "ChorusType=1"};
    std::vector<std::string> write = {"preset", "write", written};
    write.insert(write.end(), settings.begin(), settings.end());
    ASSERT_EQ(tonquill::test::runTonquillProcess(write).exitCode, 0);
    ASSERT_TRUE(CopyFileW(toUtf16(written).c_str(), toUtf16(preset).c_str(), TRUE));

    const FileDialogSeen open = runFileDialog("ButtonLoadPreset", "Open", preset);
    ASSERT_TRUE(open.shown);
    EXPECT_EQ(open.fileTypes,
              (std::vector<std::wstring>{L"Q4/Q6S Preset File (*.TQP)", L"Any file"}));
    EXPECT_EQ(toUtf8(windowText(control("PresetFileName"))), preset);
    EXPECT_EQ(SendMessageW(control("ReverbType"), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(toUtf8(windowText(control("ReverbTime"))), "90");
    EXPECT_EQ(SendMessageW(control("ChorusOnOff"), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(window.knob(param("EqLowGain")).model().Position(), 80);
    EXPECT_EQ(readout("EqLowGain"), "3 dB");
    for (const PresetParam& p : presetParams()) {
        EXPECT_TRUE(window.isIncluded(p)) << p.name;
    }

    // The user's changes: an include box cleared, a number typed, a list stepped by a key.
    click("CheckReverbTime");
    HWND level = control("ReverbLevel");
    SendMessageW(level, EM_SETSEL, 0, -1);
    for (const wchar_t digit : {L'4', L'2'}) {
        SendMessageW(level, WM_CHAR, digit, 1);
    }
    key(control("ChorusType"), VK_DOWN);
    // The up arrow on a number steps it, as its arrows do.
    key(control("ChorusLevel"), VK_UP);
    EXPECT_EQ(toUtf8(windowText(control("ChorusLevel"))), "65");
    EXPECT_EQ(SendMessageW(control("ChorusType"), CB_GETCURSEL, 0, 0), 2);
    // The output level's knob by keys, the high gain's by mouse: a press straight right of its
    // centre selects 102.
    HWND output = window.knob(param("GeneralOutputLevel")).handle();
    SetFocus(output);
    key(output, VK_END);
    key(output, VK_PRIOR);
    key(output, VK_NEXT);
    key(output, VK_LEFT);
    EXPECT_EQ(window.knob(param("GeneralOutputLevel")).model().Position(), 116);
    HWND highGain = window.knob(param("EqHighGain")).handle();
    RECT disc{};
    GetClientRect(highGain, &disc);
    mouse(highGain, WM_MOUSEMOVE, disc.right - 2, disc.bottom / 2);
    mouse(highGain, WM_LBUTTONDOWN, disc.right - 2, disc.bottom / 2);
    mouse(highGain, WM_LBUTTONUP, disc.right - 2, disc.bottom / 2);
    EXPECT_EQ(window.knob(param("EqHighGain")).model().Position(), 102);

    const std::string saved = path("Gespeichert \xe2\x99\xaa.TQP");
    const FileDialogSeen save = runFileDialog("ButtonSavePreset", "Save As", saved);
    ASSERT_TRUE(save.shown);
    // The dialog offers the name in the folder it opens.
    EXPECT_EQ(toUtf8(save.offeredName), "Warm Hall B\xc3\xbchne \xe2\x98\x83.TQP");
    EXPECT_EQ(toUtf8(windowText(control("PresetFileName"))), saved);

    const std::string expected = folder.path("Expected.TQP");
    write = {"preset", "write", expected};
    write.insert(write.end(), settings.begin(), settings.end());
    for (const char* change :
         {"ReverbLevel=42", "ChorusType=2", "ChorusLevel=65", "GeneralOutputLevel=116",
          "EqHighGain=102", "--exclude", "ReverbTime"}) {
        write.emplace_back(change);
    }
    ASSERT_EQ(tonquill::test::runTonquillProcess(write).exitCode, 0);
    EXPECT_EQ(contents(saved), contents(expected));
    EXPECT_EQ(contents(saved).size(), 116u);
}

TEST_F(PresetWindowTest, CancellingLoadKeepsTheTypedNameAndLoadsNothing) {
    HWND name = control("PresetFileName");
    SetWindowTextW(name, L"C:\\nowhere\\typed.TQP");
    pump(window.handle());
    const FileDialogSeen open = runFileDialog("ButtonLoadPreset", "Open", std::nullopt);
    ASSERT_TRUE(open.shown);
    EXPECT_EQ(open.offeredName, L"typed.TQP");
    EXPECT_EQ(windowText(name), L"C:\\nowhere\\typed.TQP");
    EXPECT_EQ(readout("GeneralOutputLevel"), "0 dB");
}

TEST_F(PresetWindowTest, KnobFollowsKeysAndTheMouseInsideItsDiscOnly) {
    KnobControl& knob = window.knob(param("EqLowFreq"));
    HWND handle = knob.handle();
    RECT disc{};
    GetClientRect(handle, &disc);
    const int cx = disc.right / 2;

    // A press in a corner, outside the disc: no focus, no change.
    SetFocus(control("ButtonLoadPreset"));
    mouse(handle, WM_MOUSEMOVE, 0, 0);
    mouse(handle, WM_LBUTTONDOWN, 0, 0);
    mouse(handle, WM_LBUTTONUP, 0, 0);
    EXPECT_NE(GetFocus(), handle);
    EXPECT_EQ(knob.model().Position(), 127);
    EXPECT_EQ(readout("EqLowFreq"), "800 Hz");

    // Straight above the centre selects 63; dragged round to straight below, 0; released there.
    mouse(handle, WM_MOUSEMOVE, cx, 2);
    mouse(handle, WM_LBUTTONDOWN, cx, 2);
    EXPECT_EQ(GetFocus(), handle);
    EXPECT_EQ(knob.model().Position(), 63);
    EXPECT_EQ(readout("EqLowFreq"), "394.75 Hz");
    mouse(handle, WM_MOUSEMOVE, cx, disc.bottom - 2);
    EXPECT_EQ(knob.model().Position(), 0);
    mouse(handle, WM_LBUTTONUP, cx, disc.bottom - 2);
    EXPECT_EQ(knob.model().Position(), 0);
    EXPECT_EQ(readout("EqLowFreq"), "1 Hz");

    struct Step {
        WPARAM key;
        int position;
    };
    for (const Step& step :
         {Step{VK_UP, 1}, Step{VK_RIGHT, 2}, Step{VK_PRIOR, 12}, Step{VK_DOWN, 11},
          Step{VK_LEFT, 10}, Step{VK_NEXT, 0}, Step{VK_NEXT, 0}, Step{VK_END, 127},
          Step{VK_UP, 127}, Step{VK_HOME, 0}}) {
        key(handle, step.key);
        EXPECT_EQ(knob.model().Position(), step.position) << step.key;
    }
    // The arrows stay with the knob: the focus does not move.
    EXPECT_EQ(GetFocus(), handle);
    EXPECT_EQ(readout("EqLowFreq"), "1 Hz");
}

// The editor's keys as the program's message loop hands them over, with Ctrl (and Shift) held:
// undo and redo, the slots A and B, the title's mark of unsaved changes in either slot; closing
// on them asks first, and Cancel keeps the window.
TEST_F(PresetWindowTest, EditKeysUndoRedoAndSwitchSlotsAndClosingAsksFirst) {
    KnobControl& knob = window.knob(param("EqLowFreq"));
    HWND handle = knob.handle();
    const std::string caption = toUtf8(windowText(window.handle()));
    SetFocus(handle);
    key(handle, VK_HOME);
    ASSERT_EQ(knob.model().Position(), 0);
    EXPECT_EQ(toUtf8(windowText(window.handle())), "*" + caption);

    const auto editKey = [&](WPARAM virtualKey, bool shift) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        const bool taken = window.takeEditKey(MSG{handle, WM_KEYDOWN, virtualKey, 1, 0, {}});
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        pump(window.handle());
        return taken;
    };
    struct Step {
        WPARAM key;
        bool shift;
        int position;
        bool unsaved;
    };
    for (const Step& step :
         {Step{'Z', false, 127, false}, Step{'Z', true, 0, true}, Step{'Z', false, 127, false},
          Step{'Y', false, 0, true}, Step{'2', false, 127, true}, Step{'1', false, 0, true}}) {
        EXPECT_TRUE(editKey(step.key, step.shift)) << step.key;
        EXPECT_EQ(knob.model().Position(), step.position) << step.key;
        EXPECT_EQ(toUtf8(windowText(window.handle())), (step.unsaved ? "*" : "") + caption)
            << step.key;
    }
    EXPECT_FALSE(editKey('A', false));

    std::string asked;
    {
        const boardload::win32::test::WhenShown question(caption, [&](HWND box) {
            asked = boardload::win32::test::messageBoxText(box);
            boardload::win32::test::press(box, IDCANCEL);
        });
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        pump(window.handle());
        EXPECT_TRUE(question.seen());
    }
    EXPECT_NE(asked.find("not saved"), std::string::npos) << asked;
    EXPECT_TRUE(IsWindow(window.handle()));
}

TEST_F(PresetWindowTest, KnobAnswersAssistiveTechnologyAsASlider) {
    KnobControl& knob = window.knob(param("EqLowGain"));
    key(knob.handle(), VK_END);
    IAccessible* accessible = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(knob.handle(), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&accessible)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    EXPECT_EQ(accessible->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_SLIDER);
    const auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
        BSTR said = nullptr;
        EXPECT_EQ((accessible->*get)(self, &said), S_OK);
        std::wstring result = said != nullptr ? said : L"";
        SysFreeString(said);
        return toUtf8(result);
    };
    EXPECT_EQ(text(&IAccessible::get_accName), "Low Gain");
    EXPECT_EQ(text(&IAccessible::get_accValue), "11.81 dB");
    EXPECT_EQ(text(&IAccessible::get_accDescription), "Range: -12dB to +12dB");
    // A number set as the value moves the knob, and the read-out with it.
    BSTR value = SysAllocString(L"64");
    EXPECT_EQ(accessible->put_accValue(self, value), S_OK);
    SysFreeString(value);
    EXPECT_EQ(text(&IAccessible::get_accValue), "0 dB");
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(accessible->accLocation(&left, &top, &width, &height, self), S_OK);
    RECT box{};
    GetWindowRect(knob.handle(), &box);
    EXPECT_EQ(left, box.left);
    EXPECT_EQ(width, box.right - box.left);
    accessible->Release();
}

// The program itself, as a user starts it: what it answers before any window.
TEST(PresetEditProgram, AnswersVersionAndUnknownOptionsWithoutAWindow) {
    struct Case {
        std::string argument;
        int exitCode;
        std::string out;
        std::string errStart;
    };
    const tonquill::test::TempDir capture;
    for (const Case& c : {Case{"--version", 0, "presetedit " TONQUILL_VERSION "\n", ""},
                          Case{"--bogus", 1, "", "presetedit: unknown option --bogus"}}) {
        int exitCode = -1;
        ASSERT_TRUE(tonquill::test::runToFiles({PRESETEDIT_EXE, c.argument}, capture.path("out"),
                                               capture.path("err"), exitCode));
        EXPECT_EQ(exitCode, c.exitCode) << c.argument;
        const Bytes out = contents(capture.path("out"));
        std::string text(out.begin(), out.end());
        std::erase(text, '\r');
        EXPECT_EQ(text, c.out) << c.argument;
        const Bytes err = contents(capture.path("err"));
        EXPECT_EQ(std::string(err.begin(), err.end()).substr(0, c.errStart.size()), c.errStart)
            << c.argument;
    }
}

} // namespace
} // namespace presetedit::win32

int main(int argc, char** argv) {
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
