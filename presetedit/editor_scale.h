#pragma once
// The editor's layout is in pixels of the font it was made for, "MS Sans Serif" of height -11,
// whose letters average 6 pixels across in lines 13 high. A face that draws with a wider or taller
// font scales the places by its own font's measures, as dialog units do: across by the average
// letter width, down by the line height; across further where a text, measured as the face
// draws it, would not fit its control. A font no wider and no taller, whose texts fit, keeps the
// places as they are.

#include "presetedit/editor_layout.h"

#include <functional>
#include <string_view>

namespace presetedit {

// The letters whose mean width is a font's average letter width.
constexpr std::string_view AverageWidthLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int LayoutAverageWidth = 6;
constexpr int LayoutLineHeight = 13;

class EditorScale {
public:
    // The layout's own font: nothing moves.
    EditorScale() = default;
    // From the face's font: the width of AverageWidthLetters and the height of a line, in pixels.
    EditorScale(int lettersWidth, int lineHeight);
    // At least this much across.
    EditorScale widened(double across) const;

    double across() const { return factorAcross; }
    double down() const { return factorDown; }

    // Both edges scaled, so that places that meet still meet.
    Place place(const Place& at) const;
    // A knob keeps its round shape: its corner moves as the places do, its size by the smaller
    // factor.
    Place round(const Place& at) const;

private:
    double factorAcross = 1.0;
    double factorDown = 1.0;
};

// The controls whose texts must fit them.
enum class TextPlace { IncludeBox, ListEntry, GroupCaption, Button };
// How wide a face draws a text in a control of that kind, in pixels, what it draws around the
// text (a check box's box, a list's arrow, a frame's corners) included.
using TextWidth = std::function<int(TextPlace place, std::string_view text)>;

// The scale of the face's font, widened across until every text of the layout fits its control.
EditorScale fittingScale(const EditorLayout& layout, int lettersWidth, int lineHeight,
                         const TextWidth& width);

// The layout with every place scaled; the window's size follows, its position stays.
EditorLayout scaledLayout(const EditorLayout& layout, const EditorScale& scale);

} // namespace presetedit
