#pragma once
// Dialog templates place their controls in dialog units of the dialog's font: a quarter of the
// font's average character width across and an eighth of its height down. A face measures the
// font it draws with and converts with those measures, which keeps texts fitting their controls
// whatever font stands in for the template's.

#include "boardload/resources.h"

#include <string_view>

namespace boardload {

// The letters whose mean width is the font's average character width.
constexpr std::string_view AverageWidthSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

class DialogUnits {
public:
    // From the font's measures in pixels: the width of AverageWidthSample and the line height.
    DialogUnits(int sampleWidth, int lineHeight);

    int baseWidth() const { return averageWidth; }
    int baseHeight() const { return lineHeight; }
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    PixelRect toPixels(const DialogRect& rect) const;

private:
    int averageWidth;
    int lineHeight;
};

} // namespace boardload
