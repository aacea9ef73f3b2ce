/*
 * Turns pointer angles and keys into a position, and the position back into an angle and a painted
 * line. Every change of position, whether by setter, key, drag or spring return, runs through
 * SetParams, which fits the value into the range, recomputes the angle, redraws the indicator,
 * refreshes the label and then calls OnChange. The mouse methods share mouseAngle: MouseMove sets
 * it, MouseDown and MouseUp read it. The painting methods share the canvas pen and the remembered
 * end points of the indicator, so their order matters.
 */
#include "presetedit/knob_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace presetedit {

namespace {

// Halves go to the even neighbour, the way the FPU rounds by default. For the small values of
// angles and coordinates.
int nearest(long double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Positions near the ends of int (a knob may span the whole of it) stop there instead of
// wrapping.
int saturated(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

Point offset(Point point, int dx, int dy) {
    return {point.x + dx, point.y + dy};
}

// Degrees counter-clockwise from the right, 90 being the top. The Max end is -60 rather than 300,
// so angles fall steadily from Min to Max without a wrap.
constexpr int MinEndAngle = 240;
constexpr int MaxEndAngle = -60;
constexpr long double SweepDegrees = 300.0L;

} // namespace

KnobModel::KnobModel(KnobWindow& knobWindow) : window(knobWindow) {}

void KnobModel::SetPosition(int value) {
    SetParams(value, minimum, maximum);
}

void KnobModel::SetMin(int value) {
    SetParams(position, value, maximum);
}

void KnobModel::SetMax(int value) {
    SetParams(position, minimum, value);
}

void KnobModel::SetParams(int newPosition, int newMin, int newMax) {
    // stepAngle must be current before the fitting below, since its sign tells a normal range from
    // a reversed one. When both limits change, the second SetSteps replaces a step computed with
    // the old maximum.
    if (newMin != minimum) {
        minimum = newMin;
        SetSteps();
    }
    if (newMax != maximum) {
        maximum = newMax;
        SetSteps();
    }
    int p = newPosition;
    if (stepAngle >= 0.0f) {
        p = std::min(std::max(p, newMin), newMax);
    } else {
        // A reversed range: a value beyond either end lands on the opposite end.
        if (p > newMin) {
            // With Min 100 and Max 0, 120 becomes 0 and -5 becomes 100.
            p = newMax;
        }
        if (p < newMax) {
            p = newMin;
        }
    }
    position = p;
    CalcAngle();
    PaintIndicator();
    ShowPosition(position);
    // Position, angle, drawing and label are up to date by the time the handler runs.
    if (OnChange) {
        OnChange();
    }
}

void KnobModel::SetLineColor(Color color) {
    // The face colour would make the indicator vanish, and it is what erasing draws with.
    if (color == lineColor || color == Color{ColorRole::Face}) {
        return;
    }
    lineColor = color;
    window.invalidate();
}

void KnobModel::SetSpringLoaded(bool value) {
    springLoaded = value;
    if (springLoaded) {
        // Zero is fitted into the range like any other value: with 10..20 the knob rests at 10.
        SetPosition(0);
    }
}

void KnobModel::SetPositionLabel(KnobLabel* label) {
    positionLabel = label;
    if (positionLabel != nullptr) {
        ShowPosition(position);
    }
}

void KnobModel::SetCaption(const std::string& text) {
    if (text == caption) {
        return;
    }
    caption = text;
    ShowPosition(position);
}

void KnobModel::SetSteps() {
    // Widened first, because the distance between two ints can exceed int. Max below Min gives a
    // negative step.
    const long long range = static_cast<long long>(maximum) - minimum;
    stepAngle =
        range == 0 ? 0.0f : static_cast<float>(SweepDegrees / static_cast<long double>(range));
}

// With 0..127 a step is about 2.362 degrees: position 63 turns by 148.8, rounded to 149, which
// gives angle 91; position 127 gives -60.
void KnobModel::CalcAngle() {
    // Position lies within the range, so this turns by 300 degrees at most.
    angle = MinEndAngle - nearest((static_cast<long double>(position) - minimum) * stepAngle);
}

// Inverse of CalcAngle: with 0..127, angle 91 is 149 degrees from Min, 149 / 2.362 = 63.08, so 63.
// An empty range has step 0 and must not reach the division.
int KnobModel::CalcPosition(int pointerAngle) const {
    if (stepAngle == 0.0f) {
        return minimum;
    }
    return saturated(std::llrint(static_cast<long double>(MinEndAngle - pointerAngle) / stepAngle) +
                     minimum);
}

// The value need not be the current position: MouseMove passes the one under the pointer.
void KnobModel::ShowPosition(int value) {
    if (positionLabel == nullptr) {
        return;
    }
    positionLabel->setCaption(std::to_string(value) + " " + caption);
}

// SetParams computes the step only when a limit changes, so the default range gets its step here.
void KnobModel::onCreate() {
    SetSteps();
    CalcAngle();
}

// Keeps the knob square: growth in either direction takes the larger side, otherwise the smaller
// one. From 40, 60x40 becomes 60 and 40x30 becomes 30. If setSize reports back here with equal
// sides, the same side is chosen again.
void KnobModel::onResize(int newWidth, int newHeight) {
    int side = knobSize;
    if (newHeight > knobSize || newWidth > knobSize) {
        side = std::max(newWidth, newHeight);
    } else if (newHeight < knobSize || newWidth < knobSize) {
        side = std::min(newWidth, newHeight);
    }
    window.setSize(side);
    knobSize = side;
    radius = side / 2;
}

void KnobModel::onFocusIn() {
    PaintState();
}

void KnobModel::onFocusOut() {
    PaintState();
    // Ends the drag, so a later MouseUp changes nothing.
    dragging = false;
    if (springLoaded) {
        SetPosition(0);
    }
}

void KnobModel::onMouseLeave() {
    // Replaces the value MouseMove showed for the pointer with the real position.
    ShowPosition(position);
}

void KnobModel::onEnabledChanged() {
    PaintState();
}

void KnobModel::onVisibilityChanged() {
    if (positionLabel != nullptr) {
        positionLabel->setVisible(window.isVisible());
    }
}

void KnobModel::onParentColorChanged(Color parentColor) {
    Canvas& canvas = window.canvas();
    canvas.setBrushColor(parentColor);
    canvas.setBrushStyle(BrushStyle::Solid);
    // This covers the disc too, hence the full Paint after it.
    canvas.fillRect({0, 0, window.width(), window.height()});
    Paint();
}

bool KnobModel::insideDisc(int x, int y) const {
    const double halfWidth = window.width() / 2.0;
    const double halfHeight = window.height() / 2.0;
    if (halfWidth <= 0.0 || halfHeight <= 0.0) {
        return false;
    }
    // Pixel centres inside the ellipse inscribed in the client rectangle.
    const double dx = (x + 0.5 - halfWidth) / halfWidth;
    const double dy = (y + 0.5 - halfHeight) / halfHeight;
    return dx * dx + dy * dy <= 1.0;
}

// The coordinates only decide whether the disc was hit. The position comes from mouseAngle, so a
// MouseMove to the same place must come first.
void KnobModel::MouseDown(MouseButton button, int x, int y) {
    if (button != MouseButton::Left || !insideDisc(x, y)) {
        return;
    }
    window.takeFocus();
    dragging = true;
    SetPosition(CalcPosition(mouseAngle));
    PaintIndicator();
}

void KnobModel::MouseUp() {
    if (!dragging) {
        return;
    }
    if (springLoaded) {
        SetPosition(0);
    } else {
        const int selected = CalcPosition(mouseAngle);
        // Skipping an equal value spares OnChange a needless call.
        if (selected != position) {
            SetPosition(selected);
        }
    }
    dragging = false;
}

void KnobModel::MouseMove(int x, int y) {
    const int cx = window.width() / 2;
    const int cy = window.height() / 2;
    int pointer = 0;
    if (x == cx) {
        pointer = y > cy ? MinEndAngle : 90;
    } else {
        // y grows downwards, hence cy - y. atan covers only the right half; the left half is
        // turned by 180 degrees below. With the centre at 20,20, the point 10,10 gives -45, then
        // (-45 + 540) % 360 = 135.
        pointer = nearest(std::atan(static_cast<long double>(cy - y) / (x - cx)) * 180.0L /
                          std::numbers::pi_v<long double>);
        if (x < cx) {
            pointer = (pointer + 540) % 360;
        }
    }
    // The sector around straight down is dead: its left half selects the Min end, its right
    // half the Max end.
    if (pointer > MinEndAngle && pointer <= 270) {
        pointer = MinEndAngle;
    }
    if (pointer < MaxEndAngle) {
        pointer = MaxEndAngle;
    }
    mouseAngle = pointer;
    const int selected = CalcPosition(mouseAngle);
    if (dragging && selected != position) {
        SetPosition(selected);
    }
    // Shown without a drag as well, as a preview of what a click would select.
    ShowPosition(selected);
}

void KnobModel::KeyDown(KnobKey key) {
    switch (key) {
    case KnobKey::PageUp:
        // The sum is formed in long long so that it cannot overflow; SetParams then fits it into
        // the range.
        SetPosition(saturated(static_cast<long long>(position) + pageSize));
        break;
    case KnobKey::PageDown:
        SetPosition(saturated(static_cast<long long>(position) - pageSize));
        break;
    case KnobKey::End:
        SetPosition(maximum);
        break;
    case KnobKey::Home:
        SetPosition(minimum);
        break;
    case KnobKey::Left:
    case KnobKey::Down:
        SetPosition(saturated(static_cast<long long>(position) - 1));
        break;
    case KnobKey::Up:
    case KnobKey::Right:
        SetPosition(saturated(static_cast<long long>(position) + 1));
        break;
    case KnobKey::Other:
        break;
    }
}

// PaintKnob comes first because its filled disc covers the rest. PaintState then sets the pen
// width back to 1, which PaintIndicator relies on.
void KnobModel::Paint() {
    PaintKnob();
    PaintState();
    PaintIndicator();
}

void KnobModel::PaintKnob() {
    Canvas& canvas = window.canvas();
    const int right = window.width();
    const int bottom = window.height();
    canvas.setPenColor(ColorRole::Face);
    canvas.setBrushColor(ColorRole::Face);
    canvas.setBrushStyle(BrushStyle::Solid);
    canvas.ellipse({2, 2, right - 2, bottom - 2});
    canvas.setPenWidth(2);
    canvas.setPenColor(ColorRole::Highlight);
    // The upper left half, from the top right corner round to the bottom left; the shadow takes
    // the other half.
    canvas.arc({2, 2, right, bottom}, {right, 0}, {0, bottom});
    canvas.setPenColor(ColorRole::Shadow);
    canvas.arc({1, 1, right - 1, bottom - 1}, {0, bottom}, {right, 0});
}

void KnobModel::PaintState() {
    Canvas& canvas = window.canvas();
    const int right = window.width();
    const int bottom = window.height();
    canvas.setPenWidth(1);
    // A solid brush would fill over the disc and the indicator.
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.setPenColor(window.isEnabled() ? Black : ColorRole::Shadow);
    canvas.ellipse({0, 0, right, bottom});
    canvas.setPenColor(window.hasFocus() ? Black : ColorRole::Shadow);
    // Redraws only the upper left half of the ring, so the lower right half keeps showing the
    // enabled state.
    canvas.arc({0, 0, right, bottom}, {right, 0}, {0, bottom});
    if (positionLabel != nullptr) {
        positionLabel->setEnabled(window.isEnabled());
    }
}

void KnobModel::PaintIndicator() {
    Canvas& canvas = window.canvas();
    const auto theta = static_cast<float>(angle * std::numbers::pi_v<long double> / 180.0L);
    const auto kc = static_cast<long double>(std::cos(theta));
    const auto ks = static_cast<long double>(std::sin(theta));

    // Overdraw the old line and its highlight with the face colour: only the indicator changes.
    canvas.setPenColor(ColorRole::Face);
    // Uses the end points stored by the previous call, so erasing must come before they are
    // replaced.
    canvas.line(offset(indicatorInner, 1, 1), offset(indicatorOuter, 1, 1));
    const std::array<Point, 2> oldLine{indicatorInner, indicatorOuter};
    canvas.polyline(oldLine);

    const int r = radius;
    // Screen y grows downwards, so the sine is subtracted. With radius 20 and angle 90 the line
    // runs from 20,11 to 20,5.
    indicatorInner = {r + nearest((r - 11) * kc), r - nearest((r - 11) * ks)};
    indicatorOuter = {r + nearest((r - 5) * kc), r - nearest((r - 5) * ks)};

    canvas.setPenColor(ColorRole::Highlight);
    canvas.line(offset(indicatorInner, 1, 1), offset(indicatorOuter, 1, 1));
    canvas.setPenColor(lineColor);
    const std::array<Point, 2> newLine{indicatorInner, indicatorOuter};
    canvas.polyline(newLine);
}

} // namespace presetedit
