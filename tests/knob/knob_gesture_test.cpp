// The page's gestures on a knob: how far a vertical drag and the wheel turn it, in coarse and
// fine steps, and how they stop at the ends and turn back at once.

#include "presetedit/knob_gesture.h"
#include "tests/knob/knob_fakes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace presetedit {
namespace {

using testing::FakeKnobWindow;

// Fixture for the drag and wheel cases: they turn a knob standing at 64, near the middle of its
// range, so there is room both ways.
class KnobGestureTest : public ::testing::Test {
protected:
    KnobGestureTest() {
        knob.onCreate();
        knob.onResize(49, 49);
        knob.SetPosition(64);
        // Hooked up after SetPosition(64), so the set-up itself is not counted and changes starts
        // each case at 0.
        knob.OnChange = [this] { ++changes; };
    }

    // Declaration order matters: the knob is built on the window and the gesture on the knob, so
    // each must already exist when the next is constructed.
    FakeKnobWindow window;
    KnobModel knob{window};
    KnobGesture gesture{knob};
    int changes = 0;
};

struct DragCase {
    const char* what;
    // Screen y grows downwards, so the test subtracts this from the y of the press.
    int travelUp; // pixels from the press, up positive
    bool fine;
    int position;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DragCase; without it a failing case would be shown as raw bytes.
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.what;
}

class KnobDrag : public KnobGestureTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(KnobDrag, TurnsByTheTravelFromThePress) {
    const DragCase& c = GetParam();
    gesture.press(200, c.fine);
    EXPECT_EQ(knob.Position(), 64) << "a press alone turns nothing";
    // For the largest int this is 200 - 2147483647 = -2147483447, which still fits an int; the
    // travel from the press is then exactly the largest int.
    gesture.move(200 - c.travelUp, c.fine);
    EXPECT_EQ(knob.Position(), c.position);
}

// A coarse step takes 2 pixels and a fine one 10: 40 up gives 64 + 20 = 84, or 64 + 4 = 68 with
// Shift. Part steps are cut towards zero both ways, so 3 down is one step, not two, and 9 down
// with Shift is none.
INSTANTIATE_TEST_SUITE_P(
    Travels, KnobDrag,
    ::testing::Values(DragCase{"one pixel up is less than a step", 1, false, 64},
                      DragCase{"two pixels up, a step", 2, false, 65},
                      DragCase{"forty pixels up", 40, false, 84},
                      DragCase{"forty pixels down", -40, false, 44},
                      DragCase{"three pixels down, a step", -3, false, 63},
                      DragCase{"forty pixels up with Shift", 40, true, 68},
                      DragCase{"nine pixels down with Shift", -9, true, 64},
                      DragCase{"far up stops at the top", 1000, false, 127},
                      DragCase{"far down stops at the bottom", -1000, false, 0},
                      DragCase{"beyond int stops at the top", std::numeric_limits<int>::max(),
                               false, 127}));

// The moves are 1, 2 and 3 pixels above the press, so the step comes at the second and the third
// adds half a step. OnChange must therefore fire once for three moves, and a move after the
// release must turn nothing.
TEST_F(KnobGestureTest, DragTellsOnlyChangesAndEndsWithTheRelease) {
    gesture.press(100, false);
    EXPECT_TRUE(gesture.dragging());
    gesture.move(99, false);
    gesture.move(98, false);
    gesture.move(97, false);
    EXPECT_EQ(knob.Position(), 65);
    EXPECT_EQ(changes, 1);
    gesture.release();
    EXPECT_FALSE(gesture.dragging());
    gesture.move(0, false);
    EXPECT_EQ(knob.Position(), 65);
}

TEST_F(KnobGestureTest, PastAnEndTheWayBackAnswersAtOnce) {
    gesture.press(300, false);
    // 300 pixels up would be 150 steps, but from 64 there are 63 to the top. The surplus must be
    // dropped: were the travel still counted from the press, y = 2 would be 149 steps up and the
    // knob would stay at 127.
    gesture.move(0, false);
    EXPECT_EQ(knob.Position(), 127);
    // 300 pixels past the point where it reached the top; two down turns it down one.
    gesture.move(2, false);
    EXPECT_EQ(knob.Position(), 126);
}

TEST_F(KnobGestureTest, ShiftInTheMiddleOfADragCountsOnFromThere) {
    gesture.press(100, false);
    gesture.move(80, false);
    EXPECT_EQ(knob.Position(), 74);
    // The move that brings a change of Shift sets a new starting point and turns nothing, so its
    // 20 pixels are lost. Counting from the press in fine steps would instead make the knob jump
    // back from 74 to 68.
    gesture.move(60, true);
    EXPECT_EQ(knob.Position(), 74);
    gesture.move(40, true);
    // 20 pixels from the new start at y = 60, at 10 a step, make two steps.
    EXPECT_EQ(knob.Position(), 76);
    gesture.move(30, false);
    EXPECT_EQ(knob.Position(), 76);
    gesture.move(20, false);
    // Coarse again from y = 30: 10 pixels are five steps, 76 + 5.
    EXPECT_EQ(knob.Position(), 81);
}

struct WheelCase {
    const char* what;
    // Deltas follow the browser's sign: negative is up or left, and up raises the position.
    double deltaX;
    double deltaY;
    WheelUnit unit;
    bool fine;
    int position;
};

void PrintTo(const WheelCase& c, std::ostream* out) {
    *out << c.what;
}

class KnobWheel : public KnobGestureTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(KnobWheel, TurnsByTheNotches) {
    const WheelCase& c = GetParam();
    gesture.wheel(c.deltaX, c.deltaY, c.unit, c.fine);
    EXPECT_EQ(knob.Position(), c.position);
}

// A notch is 100 pixels or 3 lines and turns 4 steps, or 1 with Shift; a page turns 10, or 2 with
// Shift. The fling asks for 4e10 steps, more than a 32-bit int holds, so it has to be limited
// before any conversion. Deltas that are not finite are ignored, and a sideways delta counts with
// Shift held.
INSTANTIATE_TEST_SUITE_P(
    Deltas, KnobWheel,
    ::testing::Values(
        WheelCase{"a notch up", 0, -100, WheelUnit::Pixel, false, 68},
        WheelCase{"a notch down", 0, 100, WheelUnit::Pixel, false, 60},
        WheelCase{"a notch up with Shift", 0, -100, WheelUnit::Pixel, true, 65},
        WheelCase{"three lines down", 0, 3, WheelUnit::Line, false, 60},
        WheelCase{"a page up", 0, -1, WheelUnit::Page, false, 74},
        WheelCase{"a page up with Shift", 0, -1, WheelUnit::Page, true, 66},
        WheelCase{"a fling past the top", 0, -1e12, WheelUnit::Pixel, false, 127},
        WheelCase{"no number", 0, std::nan(""), WheelUnit::Pixel, false, 64},
        WheelCase{"no end", 0, -INFINITY, WheelUnit::Pixel, false, 64},
        WheelCase{"a notch up with Shift, made sideways", -100, 0, WheelUnit::Pixel, true, 65},
        WheelCase{"a sideways notch without Shift", -100, 0, WheelUnit::Pixel, false, 64}));

TEST_F(KnobGestureTest, SmallWheelDeltasAddUpAndAnEndDropsTheRest) {
    // A touchpad's small deltas: 10 pixels at a time, a step every 25.
    for (int i = 0; i < 5; ++i) {
        // The sums are 10, 20, 30, 40 and 50: the third and the fifth event each complete a step,
        // and the 5 left over after the third is carried on.
        gesture.wheel(0, -10, WheelUnit::Pixel, false);
    }
    EXPECT_EQ(knob.Position(), 66);
    EXPECT_EQ(changes, 2);
    // 400 steps up where 61 are left; what goes past the end is dropped, so the 25 pixels that
    // follow turn the knob down at once.
    gesture.wheel(0, -10000, WheelUnit::Pixel, false);
    EXPECT_EQ(knob.Position(), 127);
    gesture.wheel(0, 25, WheelUnit::Pixel, false);
    EXPECT_EQ(knob.Position(), 126);
}

} // namespace
} // namespace presetedit
