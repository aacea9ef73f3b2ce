/*
 * Turns a face's font measures into two factors, never below 1, and applies them to the layout.
 * fittingScale starts from the font and widens across for texts that need more room; scaledLayout
 * then runs a copy of the layout's places through that scale.
 */
#include "presetedit/editor_scale.h"

#include <algorithm>
#include <cmath>

namespace presetedit {

namespace {

// lround rounds halves away from zero.
int scaled(int pixels, double factor) {
    return static_cast<int>(std::lround(pixels * factor));
}

} // namespace

// With 52 letters, a width of 364 averages 7 and gives 7 / 6, about 1.17 across. The casts keep
// the division from dropping fractions.
EditorScale::EditorScale(int lettersWidth, int lineHeight)
    : factorAcross(std::max(1.0, lettersWidth / static_cast<double>(AverageWidthLetters.size()) /
                                     LayoutAverageWidth)),
      factorDown(std::max(1.0, lineHeight / static_cast<double>(LayoutLineHeight))) {}

EditorScale EditorScale::widened(double across) const {
    EditorScale wider = *this;
    wider.factorAcross = std::max(factorAcross, across);
    return wider;
}

// Texts are measured in the face's own font, so they are compared with the unscaled widths: 144
// pixels in a box 121 wide ask for 145 / 121, about 1.2.
EditorScale fittingScale(const EditorLayout& layout, int lettersWidth, int lineHeight,
                         const TextWidth& width) {
    double across = 1.0;
    const auto fit = [&](TextPlace place, std::string_view text, int room) {
        // A pixel more than the text needs: the scaled edges round to whole pixels.
        across = std::max(across, (width(place, text) + 1.0) / room);
    };
    for (const ParamLayout& param : layout.params) {
        fit(TextPlace::IncludeBox, param.param->caption, param.includeBox.width);
        if (param.control == ValueControl::ChoiceList) {
            for (std::string_view item : param.param->items) {
                fit(TextPlace::ListEntry, item, param.valueControl.width);
            }
        }
    }
    for (const GroupLayout& group : layout.groups) {
        fit(TextPlace::GroupCaption, group.caption, group.place.width);
    }
    for (const TextLayout* button : {&layout.loadButton, &layout.saveButton}) {
        fit(TextPlace::Button, button->text, button->place.width);
    }
    return EditorScale(lettersWidth, lineHeight).widened(across);
}

// At 1.2 across, left 144 and width 153 become 173 and 183, since the right edge 297 goes to 356;
// scaling the width alone would give 184.
Place EditorScale::place(const Place& at) const {
    const int left = scaled(at.left, factorAcross);
    const int top = scaled(at.top, factorDown);
    return {left, top, scaled(at.right(), factorAcross) - left,
            scaled(at.bottom(), factorDown) - top};
}

// With factors 1.5 and 1.2, a 65 by 65 knob becomes 78 by 78.
Place EditorScale::round(const Place& at) const {
    const double factor = std::min(factorAcross, factorDown);
    return {scaled(at.left, factorAcross), scaled(at.top, factorDown), scaled(at.width, factor),
            scaled(at.height, factor)};
}

// Expects the unscaled layout, as a second pass would multiply the factors. The font size, texts
// and tab order are copied unchanged.
EditorLayout scaledLayout(const EditorLayout& layout, const EditorScale& scale) {
    EditorLayout result = layout;
    const Place window = scale.place(layout.window);
    result.window = {layout.window.left, layout.window.top, window.width, window.height};
    for (GroupLayout& group : result.groups) {
        group.place = scale.place(group.place);
    }
    for (ParamLayout& param : result.params) {
        param.includeBox = scale.place(param.includeBox);
        param.valueControl = param.control == ValueControl::Knob ? scale.round(param.valueControl)
                                                                 : scale.place(param.valueControl);
        if (param.readout) {
            param.readout->place = scale.place(param.readout->place);
        }
    }
    for (TextLayout* text : {&result.versionLabel, &result.creditLabel, &result.fileNameLabel,
                             &result.fileNameBox, &result.loadButton, &result.saveButton}) {
        text->place = scale.place(text->place);
    }
    return result;
}

} // namespace presetedit
