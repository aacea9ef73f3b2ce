#pragma once
// How the page turns a knob: a vertical drag that follows the pointer from where it was pressed
// (up turns it up), the wheel, each in fine steps while Shift is held. Positions reach the knob
// through SetPosition, only when they change, and never beyond its range.

#include "presetedit/knob_model.h"

namespace presetedit {

// What a wheel's delta counts, as the browser says.
enum class WheelUnit { Pixel = 0, Line = 1, Page = 2 };

class KnobGesture {
public:
    // Pixels of vertical travel for one step; Shift makes a step FineFactor times the travel.
    static constexpr int DragPixelsPerStep = 2;
    static constexpr int FineFactor = 5;
    // A wheel's notch is 100 pixels, or three lines: four steps, one with Shift.
    static constexpr int NotchPixels = 100;
    static constexpr int LinesPerNotch = 3;
    static constexpr int WheelStepsPerNotch = 4;

    explicit KnobGesture(KnobModel& knob);

    // A press at height y starts a drag, in fine steps when Shift is held; a release or a lost
    // pointer ends it.
    void press(int y, bool fine);
    void move(int y, bool fine);
    void release();
    bool dragging() const { return held; }

    // Positive deltas turn it down, as they scroll a page down. A page of a wheel turns the
    // knob by its PageSize. Some systems make a wheel turned with Shift a sideways one: with
    // Shift, a sideways delta counts where there is no vertical one.
    void wheel(double deltaX, double deltaY, WheelUnit unit, bool fine);

private:
    // The nearest position within the range; whether the target lay within it.
    int within(long long target) const;
    void turnTo(int target);

    KnobModel& knob;
    bool held = false;
    // Where the drag counts from: re-anchored when Shift changes and at the range's ends, so
    // that a turn back answers at once.
    int anchorY = 0;
    int anchorPosition = 0;
    bool anchorFine = false;
    // Wheel travel not yet a whole step, in steps.
    double wheelRest = 0.0;
};

} // namespace presetedit
