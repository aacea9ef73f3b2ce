// The editor's layout scaled for a face's font: nothing moves for the font it was made for, a
// wider or taller font scales it as dialog units scale, and a text that would still not fit its
// control widens it further.

#include "presetedit/editor_scale.h"

#include <gtest/gtest.h>
#include <string_view>

namespace presetedit {
namespace {

constexpr int LayoutLettersWidth = 52 * LayoutAverageWidth;

// A face whose every text is as wide as the layout's font draws it in its control: it fits.
int fitsAsMade(TextPlace, std::string_view) {
    return 0;
}

TEST(EditorScale, TheLayoutsOwnFontMovesNothing) {
    const EditorLayout& layout = editorLayout();
    for (const EditorScale& scale :
         {EditorScale(), EditorScale(LayoutLettersWidth, LayoutLineHeight),
          EditorScale(LayoutLettersWidth - 20, LayoutLineHeight - 1),
          fittingScale(layout, LayoutLettersWidth, LayoutLineHeight, fitsAsMade)}) {
        const EditorLayout scaled = scaledLayout(layout, scale);
        EXPECT_EQ(scaled.window, layout.window);
        for (std::size_t i = 0; i < layout.params.size(); ++i) {
            EXPECT_EQ(scaled.params[i].includeBox, layout.params[i].includeBox);
            EXPECT_EQ(scaled.params[i].valueControl, layout.params[i].valueControl);
        }
        EXPECT_EQ(scaled.groups[0].place, layout.groups[0].place);
        EXPECT_EQ(scaled.saveButton.place, layout.saveButton.place);
    }
}

TEST(EditorScale, AWiderFontScalesAcrossATallerOneDownAndKnobsStayRound) {
    // An average of 7.5 pixels (5/4 of the layout's) and lines of 26 (twice).
    const EditorScale scale(52 * 15 / 2, 2 * LayoutLineHeight);
    EXPECT_DOUBLE_EQ(scale.across(), 1.25);
    EXPECT_DOUBLE_EQ(scale.down(), 2.0);
    // Both edges scaled: 16..137 across, 104..121 down.
    EXPECT_EQ(scale.place({16, 104, 121, 17}), (Place{20, 208, 151, 34}));
    // The corner as any place's, the size by the smaller factor.
    EXPECT_EQ(scale.round({32, 32, 65, 65}), (Place{40, 64, 81, 81}));

    const EditorLayout scaled = scaledLayout(editorLayout(), scale);
    EXPECT_EQ(scaled.window, (Place{30, 30, 856, 1332}));
}

TEST(EditorScale, ATextThatWouldNotFitWidensTheLayout) {
    // The face draws "General Output Amp" 150 pixels wide; its include box is 121.
    const auto width = [](TextPlace place, std::string_view text) {
        return place == TextPlace::IncludeBox && text == "General Output Amp" ? 150 : 10;
    };
    const EditorScale scale =
        fittingScale(editorLayout(), LayoutLettersWidth, LayoutLineHeight, width);
    EXPECT_DOUBLE_EQ(scale.across(), 151.0 / 121);
    EXPECT_DOUBLE_EQ(scale.down(), 1.0);
    const EditorLayout scaled = scaledLayout(editorLayout(), scale);
    for (const ParamLayout& param : scaled.params) {
        if (param.param->name == "GeneralOutputLevel") {
            EXPECT_GE(param.includeBox.width, 150);
        }
    }
}

} // namespace
} // namespace presetedit
