// The preset editor in the page: its layout for the page's script to build the controls from,
// and the editor's model, with the five knobs on canvas elements of the page, its undo and redo,
// its A/B slots and its unsaved changes. Parameters are named by their index in table order; the
// elements by the layout's names.

#include "boardload/json_text.h"
#include "presetedit/editor_layout.h"
#include "presetedit/editor_scale.h"
#include "presetedit/preset_editor.h"
#include "web/html_knob.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using presetedit::EditorLayout;
using presetedit::Place;
using presetedit::PresetParam;

// How wide the page draws a text in a control of that kind (presetedit::TextPlace), in CSS
// pixels.
EM_JS(int, tq_editor_measure, (int place, const char* text),
      { return Math.ceil(Module.tqEditorMeasure(place, UTF8ToString(text))); });

// Tells the page's script that a knob's position, and so its read-out, changed.
EM_JS(void, tq_editor_knob_changed, (int index), {
    if (Module.onKnobChange) {
        Module.onKnobChange(index);
    }
});

// Tells the page's script that what undo, redo and the slots can do, or the unsaved mark,
// changed.
EM_JS(void, tq_editor_edits_changed, (), {
    if (Module.onEditorEditsChange) {
        Module.onEditorEditsChange();
    }
});

// The editor's model with the page's five knobs, which draw their parameters' values.
class PageEditor {
public:
    PageEditor() {
        const EditorLayout& layout = presetedit::editorLayout();
        for (const presetedit::ParamLayout& row : layout.params) {
            const PresetParam& param = *row.param;
            if (row.control != presetedit::ValueControl::Knob) {
                continue;
            }
            auto& knob = knobs[param.index];
            knob = std::make_unique<web::HtmlKnob>(std::string(param.name), row.valueControl.width,
                                                   row.valueControl.height);
            knob->model().SetPosition(model.value(param));
            // Wired after the first position, which is the model's own and no change.
            knob->model().OnChange = [this, &param] {
                if (!drawing) {
                    model.setValue(param, knobs[param.index]->model().Position());
                }
            };
        }
        model.onChange = [this](const presetedit::PresetEditor::Change& change) {
            if (change.part == presetedit::PresetEditor::Part::Value) {
                drawKnob(*change.param);
            } else if (change.part == presetedit::PresetEditor::Part::Edits) {
                tq_editor_edits_changed();
            }
        };
    }

    presetedit::PresetEditor model;
    std::string decimalPoint = ".";

    web::HtmlKnob* knob(int index) {
        return validIndex(index) ? knobs[static_cast<std::size_t>(index)].get() : nullptr;
    }

    static bool validIndex(int index) {
        return index >= 0 && static_cast<std::size_t>(index) < presetedit::ParamCount;
    }

private:
    // The page's script draws the rest from the model when it asks for it.
    void drawKnob(const PresetParam& param) {
        const std::unique_ptr<web::HtmlKnob>& knob = knobs[param.index];
        if (!knob) {
            return;
        }
        drawing = true;
        if (knob->model().Position() != model.value(param)) {
            knob->model().SetPosition(model.value(param));
        }
        drawing = false;
        tq_editor_knob_changed(static_cast<int>(param.index));
    }

    std::array<std::unique_ptr<web::HtmlKnob>, presetedit::ParamCount> knobs;
    // Set while a knob draws the model: its OnChange is then not the user's.
    bool drawing = false;
};

std::unique_ptr<PageEditor> editor;

// The heading of the include boxes' column, and the start of each box's name: "Include Reverb
// Mix", not the name of the control beside it.
constexpr std::string_view IncludeHeading = "Include";

// Over the include boxes' column of a group: a line high, between the group's caption and its
// first control, as wide as the widest box.
Place includeHeadingPlace(const EditorLayout& layout, presetedit::ParamGroup group,
                          int lineHeight) {
    int left = 0;
    int width = 0;
    int firstTop = 0;
    bool first = true;
    for (const presetedit::ParamLayout& row : layout.params) {
        if (row.param->group != group) {
            continue;
        }
        const int top = std::min(row.includeBox.top, row.valueControl.top);
        left = first ? row.includeBox.left : std::min(left, row.includeBox.left);
        width = std::max(width, row.includeBox.width);
        firstTop = first ? top : std::min(firstTop, top);
        first = false;
    }
    return {left, std::max(0, firstTop - lineHeight), width, lineHeight};
}

const PresetParam* param(int index) {
    return PageEditor::validIndex(index)
               ? &presetedit::presetParams()[static_cast<std::size_t>(index)]
               : nullptr;
}

// The layout as JSON: a key or an item() before each value, open and close around each object or
// list.
class Json {
public:
    Json& string(std::string_view text) {
        out += boardload::jsonText(std::string(text));
        valueWritten = true;
        return *this;
    }
    Json& number(long long value) {
        out += std::to_string(value);
        valueWritten = true;
        return *this;
    }
    Json& key(std::string_view name) {
        item();
        string(name);
        out += ':';
        valueWritten = false;
        return *this;
    }
    Json& item() {
        if (valueWritten) {
            out += ',';
        }
        valueWritten = false;
        return *this;
    }
    Json& open(char bracket) {
        item();
        out += bracket;
        return *this;
    }
    Json& close(char bracket) {
        out += bracket;
        valueWritten = true;
        return *this;
    }
    Json& place(const Place& at) {
        open('{');
        key("left").number(at.left);
        key("top").number(at.top);
        key("width").number(at.width);
        key("height").number(at.height);
        return close('}');
    }
    Json& text(const presetedit::TextLayout& layout) {
        open('{');
        key("name").string(layout.name);
        key("place").place(layout.place);
        key("text").string(layout.text);
        return close('}');
    }
    const std::string& result() const { return out; }

private:
    std::string out;
    bool valueWritten = false;
};

const char* controlName(presetedit::ValueControl control) {
    switch (control) {
    case presetedit::ValueControl::ChoiceList:
        return "choice";
    case presetedit::ValueControl::SpinBox:
        return "spin";
    case presetedit::ValueControl::Knob:
        break;
    }
    return "knob";
}

std::string layoutJson(const EditorLayout& layout, int lineHeight) {
    Json json;
    json.open('{');
    json.key("caption").string(layout.caption);
    json.key("fontFamilies").open('[');
    for (std::string_view family : layout.fontFamilies) {
        json.item().string(family);
    }
    json.close(']');
    json.key("fontPixelSize").number(layout.fontPixelSize);
    json.key("groups").open('[');
    for (const presetedit::GroupLayout& group : layout.groups) {
        json.open('{');
        json.key("name").string(group.name);
        json.key("caption").string(group.caption);
        json.key("place").place(group.place);
        json.key("includeHeading").place(includeHeadingPlace(layout, group.group, lineHeight));
        json.close('}');
    }
    json.close(']');
    json.key("includeHeading").string(IncludeHeading);
    json.key("params").open('[');
    for (const presetedit::ParamLayout& row : layout.params) {
        const PresetParam& p = *row.param;
        json.open('{');
        json.key("index").number(static_cast<long long>(p.index));
        json.key("name").string(p.name);
        json.key("caption").string(p.caption);
        json.key("group").string(layout.group(p.group).name);
        json.key("control").string(controlName(row.control));
        json.key("includeBoxName").string(row.includeBoxName);
        json.key("includeName").string(std::string(IncludeHeading) + " " + std::string(p.caption));
        json.key("includeBox").place(row.includeBox);
        json.key("valueControl").place(row.valueControl);
        json.key("hint").string(row.hint);
        json.key("min").number(presetedit::minValue(p));
        json.key("max").number(presetedit::maxValue(p));
        json.key("items").open('[');
        for (std::string_view item : p.items) {
            json.item().string(item);
        }
        json.close(']');
        if (row.readout) {
            json.key("readout").text(*row.readout);
        }
        json.close('}');
    }
    json.close(']');
    json.key("versionLabel").text(layout.versionLabel);
    json.key("creditLabel").text(layout.creditLabel);
    json.key("fileNameLabel").text(layout.fileNameLabel);
    json.key("fileNameBox").text(layout.fileNameBox);
    json.key("loadButton").text(layout.loadButton);
    json.key("saveButton").text(layout.saveButton);
    // The page's Tab follows its screen.
    json.key("readingOrder").open('[');
    for (std::string_view name : layout.readingOrder()) {
        json.item().string(name);
    }
    json.close(']');
    json.key("fileFilters").open('[');
    for (const presetedit::FileFilter& filter : layout.fileFilters) {
        json.open('{');
        json.key("description").string(filter.description);
        json.key("pattern").string(filter.pattern);
        json.close('}');
    }
    json.close(']');
    json.key("fileSize").number(presetedit::PresetFileSize);
    // No more than the reader looks at.
    json.key("readableSize")
        .number(
            static_cast<long long>(presetedit::PresetRecordLimit * presetedit::PresetRecordSize));
    json.close('}');
    return json.result();
}

} // namespace

extern "C" {

// What the page measures its font by, before it asks for the layout: the layout's font
// (families, size in pixels), the letters whose mean width is the average, and the kinds of
// control whose texts it measures, by their numbers. Valid as long as the module runs.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_font() {
    static const std::string json = [] {
        const EditorLayout& layout = presetedit::editorLayout();
        Json font;
        font.open('{');
        font.key("families").open('[');
        for (std::string_view family : layout.fontFamilies) {
            font.item().string(family);
        }
        font.close(']');
        font.key("pixelSize").number(layout.fontPixelSize);
        font.key("letters").string(presetedit::AverageWidthLetters);
        font.key("textPlaces").open('{');
        using presetedit::TextPlace;
        font.key("includeBox").number(static_cast<int>(TextPlace::IncludeBox));
        font.key("listEntry").number(static_cast<int>(TextPlace::ListEntry));
        font.key("groupCaption").number(static_cast<int>(TextPlace::GroupCaption));
        font.key("button").number(static_cast<int>(TextPlace::Button));
        font.close('}');
        font.close('}');
        return font.result();
    }();
    return json.c_str();
}

// The layout with its places scaled for the page's font: the width of the editor's
// AverageWidthLetters and a line's height in it, in CSS pixels, and the page's script measuring
// each text as it draws it (Module.tqEditorMeasure). Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_layout(int lettersWidth, int lineHeight) {
    static std::string json;
    const EditorLayout& layout = presetedit::editorLayout();
    const presetedit::EditorScale scale = presetedit::fittingScale(
        layout, lettersWidth, lineHeight, [](presetedit::TextPlace place, std::string_view text) {
            return tq_editor_measure(static_cast<int>(place), std::string(text).c_str());
        });
    json = layoutJson(presetedit::scaledLayout(layout, scale), lineHeight);
    return json.c_str();
}

// Once the page holds the layout's elements: the editor's state after start-up, the knobs
// drawn.
EMSCRIPTEN_KEEPALIVE void tq_editor_start() {
    editor = std::make_unique<PageEditor>();
}

EMSCRIPTEN_KEEPALIVE int tq_editor_value(int index) {
    const PresetParam* p = param(index);
    return p != nullptr && editor ? editor->model.value(*p) : 0;
}

EMSCRIPTEN_KEEPALIVE int tq_editor_included(int index) {
    const PresetParam* p = param(index);
    return p != nullptr && editor && editor->model.isIncluded(*p) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tq_editor_set_included(int index, int included) {
    if (const PresetParam* p = param(index); p != nullptr && editor) {
        editor->model.setIncluded(*p, included != 0);
    }
}

// A list's chosen index; -1 for none.
EMSCRIPTEN_KEEPALIVE void tq_editor_set_choice(int index, int chosen) {
    if (const PresetParam* p = param(index);
        p != nullptr && editor && p->kind == presetedit::ParamKind::Choice) {
        editor->model.setValue(
            *p, std::clamp(chosen, presetedit::minValue(*p), presetedit::maxValue(*p)));
    }
}

// A number box's text: a whole number within the box's range, limited to it; a text that is no
// number counts as the minimum. The value the box then shows.
EMSCRIPTEN_KEEPALIVE int tq_editor_set_number_text(int index, const char* text) {
    const PresetParam* p = param(index);
    if (p == nullptr || !editor || p->kind != presetedit::ParamKind::Number) {
        return 0;
    }
    const int value =
        presetedit::numberTextValue(text, presetedit::minValue(*p), presetedit::maxValue(*p));
    editor->model.setValue(*p, value);
    return value;
}

// The user's decimal separator, which the read-outs are written with.
EMSCRIPTEN_KEEPALIVE void tq_editor_set_decimal_point(const char* point) {
    if (editor) {
        editor->decimalPoint = point;
    }
}

// A knob's read-out: what its position stands for, from the start. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_readout(int index) {
    static std::string shown;
    const PresetParam* p = param(index);
    shown = p != nullptr && editor ? editor->model.positionReadout(*p, editor->decimalPoint) : "";
    return shown.c_str();
}

// Room for a file's bytes, which tq_editor_load then reads.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tq_editor_load_buffer(int size) {
    static std::vector<std::uint8_t> buffer;
    buffer.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
    return buffer.data();
}

// Reads the preset as Load does: the bytes given, from a file of that name, or, when the browser
// could not read the file, none at all. What the editor's status line then says: nothing when
// records were taken, "Read Failed." when none were (the browser reads a file whole or not at
// all), and the editor is as it was.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_load(const std::uint8_t* bytes, int size, int readOk,
                                                const char* name) {
    if (!editor) {
        return "";
    }
    const std::span<const std::uint8_t> read =
        readOk != 0 ? std::span(bytes, static_cast<std::size_t>(std::max(size, 0)))
                    : std::span<const std::uint8_t>();
    return editor->model.loadBytes(read, name).readFailed() ? presetedit::ReadFailedText : "";
}

// The preset file's bytes (the layout's fileSize of them) for the state now. Valid until the
// next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tq_editor_file_bytes() {
    static presetedit::PresetFileBytes bytes{};
    if (editor) {
        bytes = editor->model.fileBytes();
    }
    return bytes.data();
}

// The file name box's text, as the user typed it.
EMSCRIPTEN_KEEPALIVE void tq_editor_set_file_name(const char* boxText) {
    if (editor) {
        editor->model.setFileName(boxText);
    }
}

// The file name the editor shows now. Valid until the name changes.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_shown_file_name() {
    return editor ? editor->model.fileName().c_str() : "";
}

// The name a save gives the file, from the file name box's text. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_file_name(const char* boxText) {
    static std::string name;
    if (!editor) {
        return "";
    }
    editor->model.setFileName(boxText);
    name = editor->model.downloadName();
    return name.c_str();
}

// Undo and redo of the edited slot; 1 when there was a step to take. The page draws the controls
// anew from the model after them.
EMSCRIPTEN_KEEPALIVE int tq_editor_undo() {
    return editor && editor->model.undo() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int tq_editor_redo() {
    return editor && editor->model.redo() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int tq_editor_can_undo() {
    return editor && editor->model.canUndo() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int tq_editor_can_redo() {
    return editor && editor->model.canRedo() ? 1 : 0;
}

// A/B: the other slot edited; the edited one copied into the other.
EMSCRIPTEN_KEEPALIVE void tq_editor_switch_slot() {
    if (editor) {
        editor->model.switchSlot();
    }
}

EMSCRIPTEN_KEEPALIVE void tq_editor_copy_to_other_slot() {
    if (editor) {
        editor->model.copyToOtherSlot();
    }
}

// "A" or "B", the slot edited; "" before the start.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_slot() {
    return editor ? presetedit::PresetEditor::slotName(editor->model.editedSlot()) : "";
}

// What the copy button says: "Copy A to B" while A is edited. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_editor_copy_text() {
    static std::string text;
    text = editor ? editor->model.copyText() : "";
    return text.c_str();
}

// 1 while a slot holds changes that no Load or Save has seen, which leaving would lose.
EMSCRIPTEN_KEEPALIVE int tq_editor_unsaved() {
    return editor && editor->model.hasUnsavedChanges() ? 1 : 0;
}

// The preset as it is now went out in a download: saved.
EMSCRIPTEN_KEEPALIVE void tq_editor_mark_saved() {
    if (editor) {
        editor->model.markSaved();
    }
}

// A knob's element's events: y in CSS pixels down the page's view; fine while Shift is held.
// button: 0 left, 1 middle, 2 right, as the page numbers them; only the left one drags.
EMSCRIPTEN_KEEPALIVE void tq_knob_press(int index, int button, int y, int fine) {
    if (web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr;
        knob != nullptr && button == 0) {
        knob->gesture().press(y, fine != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void tq_knob_drag(int index, int y, int fine) {
    if (web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr) {
        knob->gesture().move(y, fine != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void tq_knob_release(int index) {
    if (web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr) {
        knob->gesture().release();
    }
}

// A wheel's deltas in the browser's unit (0 pixels, 1 lines, 2 pages).
EMSCRIPTEN_KEEPALIVE void tq_knob_wheel(int index, double deltaX, double deltaY, int unit,
                                        int fine) {
    web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr;
    if (knob == nullptr || unit < 0 || unit > static_cast<int>(presetedit::WheelUnit::Page)) {
        return;
    }
    knob->gesture().wheel(deltaX, deltaY, static_cast<presetedit::WheelUnit>(unit), fine != 0);
}

// Back to the parameter's value after start-up.
EMSCRIPTEN_KEEPALIVE void tq_knob_set_default(int index) {
    if (web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr) {
        knob->model().SetPosition(param(index)->defaultValue);
    }
}

// A virtual-key code (33 Page Up to 40 Down); 1 when the knob took the key.
EMSCRIPTEN_KEEPALIVE int tq_knob_key(int index, int keyCode) {
    web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr;
    const auto first = static_cast<int>(presetedit::KnobKey::PageUp);
    const auto last = static_cast<int>(presetedit::KnobKey::Down);
    if (knob == nullptr || keyCode < first || keyCode > last) {
        return 0;
    }
    knob->model().KeyDown(static_cast<presetedit::KnobKey>(keyCode));
    return 1;
}

EMSCRIPTEN_KEEPALIVE void tq_knob_focus(int index, int focused) {
    if (web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr) {
        knob->focusChanged(focused != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void tq_knob_renew(int index) {
    if (web::HtmlKnob* knob = editor ? editor->knob(index) : nullptr) {
        knob->renewSurface();
    }
}

} // extern "C"
