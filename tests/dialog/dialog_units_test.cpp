// Dialog units to pixels: the font's measures give the units, and every edge rounds to the
// nearest pixel.

#include "boardload/dialog_units.h"

#include <gtest/gtest.h>

namespace boardload {
namespace {

struct MeasureCase {
    int sampleWidth;
    int lineHeight;
    int baseWidth;
    int baseHeight;
};

TEST(DialogUnits, TheBaseIsTheSamplesMeanLetterWidthRoundedAndTheLineHeight) {
    const MeasureCase cases[] = {
        {52 * 6, 13, 6, 13},      // exactly six pixels a letter
        {52 * 6 + 25, 13, 6, 13}, // just under six and a half
        {52 * 6 + 26, 13, 7, 13}, // six and a half rounds up
        {0, 0, 1, 1},             // a font without measures still has a unit
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.sampleWidth);
        const DialogUnits units(c.sampleWidth, c.lineHeight);
        EXPECT_EQ(units.baseWidth(), c.baseWidth);
        EXPECT_EQ(units.baseHeight(), c.baseHeight);
    }
    EXPECT_EQ(AverageWidthSample.size(), 52u);
}

struct ConversionCase {
    int units;
    int pixelsX; // base width 6: a quarter is 1.5 pixels
    int pixelsY; // base height 13: an eighth is 1.625 pixels
};

TEST(DialogUnits, ConvertToTheNearestPixelHalvesAwayFromZero) {
    const DialogUnits units(52 * 6, 13);
    const ConversionCase cases[] = {
        {0, 0, 0}, {1, 2, 2},   {2, 3, 3},    {3, 5, 5},
        {4, 6, 7}, {8, 12, 13}, {-1, -2, -2}, {-3, -5, -5},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(units.toPixelsX(c.units), c.pixelsX);
        EXPECT_EQ(units.toPixelsY(c.units), c.pixelsY);
    }
}

TEST(DialogUnits, NeighbouringRectanglesMeetWhereTheTemplateHasThemMeet) {
    const DialogUnits units(52 * 6, 13);
    const PixelRect left = units.toPixels({1, 1, 3, 3});
    const PixelRect right = units.toPixels({4, 4, 3, 3});
    EXPECT_EQ(left, (PixelRect{2, 2, 4, 5}));
    EXPECT_EQ(left.x + left.width, right.x);
    EXPECT_EQ(left.y + left.height, right.y);
}

} // namespace
} // namespace boardload
