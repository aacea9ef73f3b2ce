#pragma once
// The editor window's layout as data: its groups, each parameter's include box and value control,
// the knobs' read-outs, the labels, the file name box and the buttons, the tab order, the hints
// and the file dialogs' filters. Every face builds its window from this one table: the Qt window
// with widgets, the web page with controls of its own.

#include "presetedit/preset_params.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace presetedit {

// Left, top, width and height in pixels, relative to the parent: the screen for the window, the
// window or the group box that holds a control.
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Place&) const = default;
};

// The control that shows a parameter's value, after the parameter's kind.
enum class ValueControl {
    ChoiceList, // a drop-down list that takes no typed text
    SpinBox,    // a whole number, typed or stepped
    Knob,
};

struct GroupLayout {
    ParamGroup group;
    std::string_view name; // the control's
    std::string_view caption;
    Place place;
};

// A label, the file name box or a button.
struct TextLayout {
    std::string name;
    Place place;
    std::string_view text; // the caption, or the text shown first
};

// A parameter's controls, in its group's box: the include check box, captioned as the parameter,
// and the value control, named as the parameter. Lists and spin boxes sit in rows, the include
// box at left 16 and the control at left 144 on the row's top; the knobs have places of their own.
struct ParamLayout {
    const PresetParam* param;
    ValueControl control;
    std::string includeBoxName; // "Check" and the parameter's name
    Place includeBox;
    Place valueControl;
    std::string hint; // over the value control; empty for none
    // A knob's label that says what its position stands for. It keeps its first text until the
    // knob first changes.
    std::optional<TextLayout> readout;
};

struct FileFilter {
    std::string_view description;
    std::string_view pattern; // matched whatever the letter case; "*" for any file
};

struct EditorLayout {
    std::string_view caption;
    Place window; // on the screen
    // The layout was made for a narrow sans serif: the first of these that the system has.
    std::vector<std::string_view> fontFamilies;
    int fontPixelSize; // 8 points at 96 dots per inch

    std::array<GroupLayout, 4> groups; // in tab order
    // Group by group as groups lists them, row by row; the global group's knobs after its rows.
    std::array<ParamLayout, ParamCount> params;

    // Outside the groups. Labels grow with their text from their top left corner.
    TextLayout versionLabel;
    TextLayout creditLabel;
    TextLayout fileNameLabel;
    TextLayout fileNameBox; // starts empty; the path of the current preset file
    TextLayout loadButton;
    TextLayout saveButton;

    // Every control that takes the focus, by name, in the order Tab visits them; the window
    // opens with the focus on the first.
    std::vector<std::string_view> tabOrder;
    // The same controls in the order the eye reads them: box by box as tabOrder visits the
    // boxes, and in each box by rows from the top, each row from the left. For a face whose Tab
    // follows the screen.
    std::vector<std::string_view> readingOrder() const;

    // Of the open and the save dialog; the first is chosen when they open.
    std::vector<FileFilter> fileFilters;
    std::string_view defaultExtension; // given to a name that has none

    const GroupLayout& group(ParamGroup of) const;
    const ParamLayout& param(const PresetParam& of) const;
};

const EditorLayout& editorLayout();

} // namespace presetedit
