#include "presetedit/knob_gesture.h"

#include <algorithm>
#include <cmath>

namespace presetedit {

KnobGesture::KnobGesture(KnobModel& turned) : knob(turned) {}

int KnobGesture::within(long long target) const {
    const long long low = std::min(knob.Min(), knob.Max());
    const long long high = std::max(knob.Min(), knob.Max());
    return static_cast<int>(std::clamp(target, low, high));
}

void KnobGesture::turnTo(int target) {
    if (target != knob.Position()) {
        knob.SetPosition(target);
    }
}

void KnobGesture::press(int y, bool fine) {
    held = true;
    anchorY = y;
    anchorPosition = knob.Position();
    anchorFine = fine;
}

void KnobGesture::move(int y, bool fine) {
    if (!held) {
        return;
    }
    if (fine != anchorFine) {
        anchorY = y;
        anchorPosition = knob.Position();
        anchorFine = fine;
    }
    const int pixelsPerStep = fine ? DragPixelsPerStep * FineFactor : DragPixelsPerStep;
    // Truncated toward zero: the same travel up or down turns by the same steps.
    const long long target = static_cast<long long>(anchorPosition) +
                             (static_cast<long long>(anchorY) - y) / pixelsPerStep;
    const int position = within(target);
    if (position != target) {
        anchorY = y;
        anchorPosition = position;
    }
    turnTo(position);
}

void KnobGesture::release() {
    held = false;
}

void KnobGesture::wheel(double deltaX, double deltaY, WheelUnit unit, bool fine) {
    const double delta = deltaY == 0.0 && fine ? deltaX : deltaY;
    double notches = 0.0;
    switch (unit) {
    case WheelUnit::Pixel:
        notches = delta / NotchPixels;
        break;
    case WheelUnit::Line:
        notches = delta / LinesPerNotch;
        break;
    case WheelUnit::Page:
        notches = delta * knob.PageSize() / WheelStepsPerNotch;
        break;
    }
    if (!std::isfinite(notches)) {
        return;
    }
    wheelRest += notches * (fine ? 1 : WheelStepsPerNotch);
    // Sums of a touchpad's fractional deltas land a hair short of a whole step; no turn goes
    // further than from one end of an int to the other.
    constexpr double Hair = 1e-9;
    const double steps = std::clamp(std::trunc(wheelRest + std::copysign(Hair, wheelRest)),
                                    -4294967296.0, 4294967296.0);
    wheelRest -= steps;
    const long long target =
        static_cast<long long>(knob.Position()) - static_cast<long long>(steps);
    const int position = within(target);
    if (position != target) {
        // Turned past an end: what is left would only delay the way back.
        wheelRest = 0.0;
    }
    turnTo(position);
}

} // namespace presetedit
