// Where presses go, what lies beneath, when texts wrap, how many rows a list opens with, and
// which template a window is built from.

#include "boardload/dialog_layout.h"

#include <gtest/gtest.h>

namespace boardload {
namespace {

struct PressCase {
    ControlKind kind;
    std::uint32_t style;
    bool through;
    bool clicks;
    bool beneath;
};

TEST(DialogLayout, APressGoesToTheControlOrThroughToTheSurface) {
    const PressCase cases[] = {
        {ControlKind::GroupBox, StyleNone, true, false, true},
        {ControlKind::Icon, StyleNone, true, false, false},
        {ControlKind::Label, StyleAlignCenter | StyleSunken, true, false, false},
        {ControlKind::Label, StyleAlignCenter | StyleSunken | StyleNotify, false, true, false},
        {ControlKind::PushButton, StyleNone, false, false, false},
        {ControlKind::DefaultButton, StyleNone, false, false, false},
        {ControlKind::RadioButton, StyleGroupStart, false, false, false},
        {ControlKind::DropDownList, StyleSorted, false, false, false},
        {ControlKind::Edit, StyleBorder, false, false, false},
        {ControlKind::ProgressBar, StyleSmooth, false, false, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const ControlTemplate control{1, c.kind, "", {0, 0, 10, 10}, c.style};
        EXPECT_EQ(letsPressesThrough(control), c.through);
        EXPECT_EQ(reportsClicks(control), c.clicks);
        EXPECT_EQ(liesBeneath(control), c.beneath);
    }
}

TEST(DialogLayout, ATextWrapsWithRoomForMoreThanALineAndAHalf) {
    // Lines of 13 pixels.
    EXPECT_FALSE(textWraps(13, 13));
    EXPECT_FALSE(textWraps(19, 13)); // 19.5 would be a line and a half
    EXPECT_TRUE(textWraps(20, 13));
    EXPECT_TRUE(textWraps(53, 13)); // the status box's five lines
}

TEST(DialogLayout, AListOpensWithTheRowsBelowItsBoxAndOneAtLeast) {
    EXPECT_EQ(openListRows(93, 23, 15), 4); // 70 pixels below the box
    EXPECT_EQ(openListRows(37, 23, 15), 1);
    EXPECT_EQ(openListRows(20, 23, 15), 1); // a box higher than the list
    EXPECT_EQ(openListRows(93, 23, 0), 70); // rows of no height are a pixel each
}

TEST(DialogLayout, AWindowIsBuiltFromItsTemplateOrAnEmptyOneWithACaption) {
    EXPECT_EQ(&windowTemplate(IdLoaderDialog), findDialogTemplate(IdLoaderDialog));
    const DialogTemplate& none = windowTemplate(999);
    EXPECT_TRUE(none.controls.empty());
    EXPECT_NE(none.style & DialogCaption, 0u);
    EXPECT_GT(none.width, 0);
    EXPECT_GT(none.height, 0);
}

} // namespace
} // namespace boardload
