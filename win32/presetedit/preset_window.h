#pragma once
// The preset editor's window in Win32: a control and an include check box for each of the 26
// preset parameters, five knob read-outs, a file name box, Load and Save, built from the
// editor's layout, its places scaled by the window font's measures. It draws the editor's model
// (PresetEditor) and hands it what the user does.

#include "presetedit/editor_layout.h"
#include "presetedit/editor_scale.h"
#include "presetedit/preset_editor.h"
#include "win32/presetedit/knob_control.h"
#include "win32/presetedit/owned_window.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <windows.h>

namespace presetedit::win32 {

class PresetWindow {
public:
    static constexpr const wchar_t* ClassName = L"TonquillPresetEditor";
    static constexpr int LoadButtonId = 900;
    static constexpr int SaveButtonId = 901;
    static constexpr int FileNameBoxId = 902;

    // Registers the window classes and builds the window, hidden.
    explicit PresetWindow(HINSTANCE instance);
    ~PresetWindow();
    PresetWindow(const PresetWindow&) = delete;
    PresetWindow& operator=(const PresetWindow&) = delete;

    HWND handle() const { return window; }
    // The window is going away: the user closed it.
    std::function<void()> onClosed;

    // Shows the window with the focus on the first control of the tab order.
    void show(int showCommand);

    // The layout as the window placed it, scaled for its font.
    const EditorLayout& layout() const { return placed; }
    const EditorScale& layoutScale() const { return scale; }
    // A control by its name in the layout (a spin box by its number box).
    HWND control(std::string_view name) const;
    KnobControl& knob(const PresetParam& param) const { return *rows[param.index].knob; }

    // What the window shows: the value a parameter's control shows and its include check box.
    int value(const PresetParam& param) const;
    bool isIncluded(const PresetParam& param) const;

    // Reads a preset into the controls as Load does once its dialog has a name, and shows the
    // name; a file that fails while being read, or gives no record, says "Read Failed." on
    // stdout and leaves the window as it was.
    PresetFileStatus loadPresetFile(const std::string& path);

    // The editor's own keys, before the dialog keys see them: Ctrl+Z undo, Ctrl+Shift+Z and
    // Ctrl+Y redo, Ctrl+1 and Ctrl+2 the slots A and B; the file name box keeps its own undo.
    // True when the message was one of them.
    bool takeEditKey(const MSG& message);

private:
    // The controls of one parameter: its include box, the one value control of its kind (a spin
    // box is a number box with its arrows), and a knob's read-out.
    struct Row {
        HWND check = nullptr;
        HWND choice = nullptr;
        HWND number = nullptr;
        HWND arrows = nullptr;
        std::unique_ptr<KnobControl> knob;
        HWND readout = nullptr;
    };

    template <typename Owner> friend LRESULT CALLBACK ownedWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(int id, int code, HWND from);

    // The font for a monitor's scale (dots per inch), and the layout's places for that font.
    void fitToScale(UINT newDpi);
    void createControls();
    void createRow(const ParamLayout& layout);
    HWND createChild(const wchar_t* className, std::string_view text, DWORD style, int id,
                     DWORD extendedStyle = 0);
    void createLabel(const TextLayout& layout);
    // Every control at its place in the layout, in the window's font.
    void placeControls();
    void placeLabel(HWND label, const Place& place, POINT origin) const;
    void addHint(HWND control, const std::string& hint);
    void arrangeTabOrder();
    void setUp();
    void connectToEditor();

    // Draws what the editor says changed.
    void draw(const PresetEditor::Change& change);
    void drawValue(const PresetParam& param);
    void drawEdits();
    void fitLabel(HWND label) const;

    void loadPreset();
    // True once the preset is on the disk.
    bool savePreset();
    // Closes the window unless the user keeps a slot's unsaved changes.
    void closeUnlessKept();

    HINSTANCE instance;
    HWND window = nullptr;
    UINT dpi = 96;
    HFONT font = nullptr;
    HWND hints = nullptr;
    EditorScale scale;
    EditorLayout placed;
    PresetEditor editor;
    // Set while the window draws the editor: what the controls then report is not the user's.
    bool drawing = false;
    std::array<Row, ParamCount> rows;
    // Every control the layout names, by its name.
    std::map<std::string, HWND, std::less<>> controls;
    HWND focusBeforeDeactivation = nullptr;
};

} // namespace presetedit::win32
