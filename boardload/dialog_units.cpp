#include "boardload/dialog_units.h"

#include <algorithm>

namespace boardload {

namespace {

// Rounds to the nearest pixel, as dialog-unit conversions always have.
int scaled(int units, int base, int divisor) {
    const int product = units * base;
    const int half = divisor / 2;
    return product >= 0 ? (product + half) / divisor : (product - half) / divisor;
}

} // namespace

namespace {

constexpr int SampleLetters = static_cast<int>(AverageWidthSample.size());

} // namespace

DialogUnits::DialogUnits(int sampleWidth, int fontLineHeight)
    // The mean width of the sample's letters, rounded to the nearest pixel: twice it, halved.
    : averageWidth(std::max(1, (2 * sampleWidth / SampleLetters + 1) / 2)),
      lineHeight(std::max(1, fontLineHeight)) {}

int DialogUnits::toPixelsX(int units) const {
    return scaled(units, averageWidth, 4);
}

int DialogUnits::toPixelsY(int units) const {
    return scaled(units, lineHeight, 8);
}

PixelRect DialogUnits::toPixels(const DialogRect& rect) const {
    const int left = toPixelsX(rect.x);
    const int top = toPixelsY(rect.y);
    // Both edges are converted, so neighbouring controls meet where the template has them meet.
    return {left, top, toPixelsX(rect.x + rect.width) - left,
            toPixelsY(rect.y + rect.height) - top};
}

} // namespace boardload
