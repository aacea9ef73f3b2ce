/*
 * Checks the knob's arithmetic, input handling and drawing against the fakes, with no real window
 * or event loop. The tests play the part of the window: they call the handlers for size, pointer,
 * keys, focus and visibility directly, then read the knob, the change counter, the label or the
 * recorded drawing. Tables of cases feed the parameterised tests, and the fixture builds a fresh
 * 40 x 40 knob for each case. Flags on the fake window have to be set before the matching handler
 * is called.
 */
#include "presetedit/knob_model.h"
#include "tests/knob/knob_fakes.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace presetedit {
namespace {

using testing::FakeKnobLabel;
using testing::FakeKnobWindow;

// A knob as the widget makes it: constructed, its window created, then sized once.
class KnobTest : public ::testing::Test {
protected:
    // The callback is installed last, so creating and sizing the knob leave changes at 0. The
    // member order matters too: the knob is built on the window, so the window has to be declared
    // first.
    KnobTest() {
        knob.onCreate();
        knob.onResize(40, 40);
        knob.OnChange = [this] { ++changes; };
    }

    // Returns a reference, so a test can clear what was drawn before the step it checks.
    std::vector<std::string>& drawn() { return window.recorder.calls; }

    FakeKnobWindow window;
    KnobModel knob{window};
    int changes = 0;
};

// The step is 300 degrees of travel over 127 positions, about 2.36 each, running from 240 at Min
// down to -60 at Max. The radius is 20 even before a size arrives, while KnobSize is still 0.
TEST(KnobDefaults, NewKnobHasTheDocumentedStartState) {
    FakeKnobWindow window;
    KnobModel knob(window);
    EXPECT_EQ(knob.Min(), 0);
    EXPECT_EQ(knob.Max(), 127);
    EXPECT_EQ(knob.Position(), 0);
    EXPECT_EQ(knob.PageSize(), 10);
    EXPECT_FALSE(knob.SpringLoaded());
    EXPECT_EQ(knob.LineColor(), Color{ColorRole::Caption});
    EXPECT_EQ(knob.Radius(), 20);
    EXPECT_EQ(knob.KnobSize(), 0);
    // Nothing is computed before the window exists.
    EXPECT_EQ(knob.StepAngle(), 0.0f);
    knob.onCreate();
    EXPECT_EQ(knob.StepAngle(), 300.0f / 127.0f);
    EXPECT_FLOAT_EQ(knob.StepAngle(), 2.3622048f);
    EXPECT_EQ(knob.Angle(), 240);
}

// The expected angles fit 240 - (position - min) * 300 / (max - min), rounded to the nearest
// degree. For 0..127, position 63 gives 240 - 148.8 = 91 and 64 gives 240 - 151.2 = 89. An empty
// range has nothing to divide by and is expected at 240.
struct AngleCase {
    int min;
    int max;
    int position;
    int angle;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to print the case, so it has
// to stay in the namespace of its type.
void PrintTo(const AngleCase& c, std::ostream* out) {
    *out << c.min << ".." << c.max << " at " << c.position;
}

// The leading colons are needed: inside presetedit, plain testing means presetedit::testing, where
// the fakes live.
class KnobAngle : public KnobTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(KnobAngle, IndicatorPointsWhereThePositionSays) {
    const AngleCase& c = GetParam();
    knob.SetParams(c.position, c.min, c.max);
    EXPECT_EQ(knob.Position(), c.position);
    EXPECT_EQ(knob.Angle(), c.angle);
}

// Covers normal, reversed, empty and partly negative ranges. In 10..0 the position 5 lies half
// way, so it points straight up at 90.
INSTANTIATE_TEST_SUITE_P(Ranges, KnobAngle,
                         ::testing::Values(AngleCase{0, 127, 0, 240}, AngleCase{0, 127, 63, 91},
                                           AngleCase{0, 127, 64, 89}, AngleCase{0, 127, 127, -60},
                                           AngleCase{10, 0, 10, 240}, AngleCase{10, 0, 0, -60},
                                           AngleCase{10, 0, 5, 90}, AngleCase{5, 5, 5, 240},
                                           AngleCase{-64, 63, 0, 89}));

// Angles count counterclockwise from the right, with y growing downwards. The selected position
// fits (240 - mouseAngle) / 2.362, rounded: straight right is 101.6, so 102, and the upper left
// corner at 135 is 44.45, so 44. Straight above falls almost exactly on 63.5 and the table fixes
// 63 for it, so a change of rounding or float precision can show up there.
struct PointerCase {
    const char* where;
    int x;
    int y;
    int mouseAngle;
    int selected;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.where;
}

class KnobPointer : public KnobTest, public ::testing::WithParamInterface<PointerCase> {};

// The caption is empty here, which leaves the separating blank at the end of the label. The gap at
// the bottom between 240 and -60 holds no positions, so a pointer in it goes to the end on its
// side: (15, 39) to 240 and (25, 39) to -60.
TEST_P(KnobPointer, PointerSelectsThePositionUnderIt) {
    const PointerCase& c = GetParam();
    FakeKnobLabel label;
    knob.SetPositionLabel(&label);
    knob.MouseMove(c.x, c.y);
    EXPECT_EQ(knob.MouseAngle(), c.mouseAngle) << c.where;
    EXPECT_EQ(label.caption, std::to_string(c.selected) + " ") << c.where;
    // Moving without a drag only previews.
    EXPECT_EQ(knob.Position(), 0);
    EXPECT_EQ(changes, 0);
}

// The 40 x 40 knob has its centre at (20, 20).
INSTANTIATE_TEST_SUITE_P(Range0To127, KnobPointer,
                         ::testing::Values(PointerCase{"straight above", 20, 0, 90, 63},
                                           PointerCase{"on the centre", 20, 20, 90, 63},
                                           PointerCase{"straight right", 39, 20, 0, 102},
                                           PointerCase{"straight left", 0, 20, 180, 25},
                                           PointerCase{"straight below", 20, 39, 240, 0},
                                           PointerCase{"dead zone, left half", 15, 39, 240, 0},
                                           PointerCase{"dead zone, right half", 25, 39, -60, 127},
                                           PointerCase{"far below right", 21, 39, -60, 127},
                                           PointerCase{"lower right corner", 39, 39, -45, 121},
                                           PointerCase{"upper left corner", 0, 0, 135, 44}));

struct LimitCase {
    int min;
    int max;
    int requested;
    int position;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.min << ".." << c.max << " asked " << c.requested;
}

class KnobLimits : public KnobTest, public ::testing::WithParamInterface<LimitCase> {};

// The range goes in through two setters, so 10..0 passes through 10..127 on the way from the
// fixture's 0..127. The position is requested last, when the final range is in place.
TEST_P(KnobLimits, OutOfRangeValuesAreLimited) {
    const LimitCase& c = GetParam();
    knob.SetMin(c.min);
    knob.SetMax(c.max);
    knob.SetPosition(c.requested);
    EXPECT_EQ(knob.Position(), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    NormalReversedEmpty, KnobLimits,
    ::testing::Values(LimitCase{0, 127, 200, 127}, LimitCase{0, 127, -5, 0},
                      LimitCase{0, 127, 64, 64},
                      // Reversed: a value beyond either end lands on the opposite end.
                      LimitCase{10, 0, 11, 0}, LimitCase{10, 0, -1, 10}, LimitCase{10, 0, 5, 5},
                      LimitCase{5, 5, 100, 5}, LimitCase{5, 5, -3, 5}, LimitCase{5, 5, 5, 5}));

// The step is 300 / (0 - 10) = -30, so -60 degrees selects 10 + 300 / -30 = 0 and 90 degrees
// selects 10 + 150 / -30 = 5.
TEST_F(KnobTest, ReversedRangeStepsBackwards) {
    knob.SetParams(10, 10, 0);
    EXPECT_EQ(knob.StepAngle(), -30.0f);
    EXPECT_EQ(knob.Angle(), 240);
    EXPECT_EQ(knob.CalcPosition(-60), 0);
    EXPECT_EQ(knob.CalcPosition(90), 5);
}

// With min equal to max the step is 0 and cannot be divided by, so pointer angles and a press must
// both end at min.
TEST_F(KnobTest, EmptyRangeSelectsMinEverywhere) {
    knob.SetParams(5, 5, 5);
    EXPECT_EQ(knob.StepAngle(), 0.0f);
    EXPECT_EQ(knob.Angle(), 240);
    for (int pointerAngle : {-60, 0, 90, 240}) {
        EXPECT_EQ(knob.CalcPosition(pointerAngle), 5) << pointerAngle;
    }
    knob.MouseMove(39, 20);
    knob.MouseDown(MouseButton::Left, 20, 20);
    EXPECT_EQ(knob.Position(), 5);
}

// The start value is the side before the tested resize, and side is the square expected after it.
struct SizeCase {
    int start;
    int width;
    int height;
    int side;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.start << " to " << c.width << "x" << c.height;
}

class KnobSizing : public KnobTest, public ::testing::WithParamInterface<SizeCase> {};

// The dimension that changed decides: 60 x 40 from 40 becomes 60, and 50 x 60 from 60 becomes 50.
// Where both change and differ, the table expects 50 for 30 x 50. The fixture has already sized
// the knob once, so neither call here is a first size.
TEST_P(KnobSizing, StaysSquare) {
    const SizeCase& c = GetParam();
    knob.onResize(c.start, c.start);
    knob.onResize(c.width, c.height);
    EXPECT_EQ(window.clientWidth, c.side);
    EXPECT_EQ(window.clientHeight, c.side);
    EXPECT_EQ(knob.KnobSize(), c.side);
    EXPECT_EQ(knob.Radius(), c.side / 2);
}

INSTANTIATE_TEST_SUITE_P(Resize, KnobSizing,
                         ::testing::Values(SizeCase{40, 60, 40, 60}, SizeCase{60, 50, 60, 50},
                                           SizeCase{40, 40, 40, 40}, SizeCase{40, 30, 50, 50},
                                           SizeCase{40, 30, 30, 30}, SizeCase{49, 49, 49, 49},
                                           SizeCase{65, 65, 65, 65}));

// There is no earlier side to compare with here, so this needs a knob that the fixture has not
// sized. An odd side halves downwards: 65 / 2 = 32.
TEST(KnobSizingFirst, FirstSizeIsTakenAsItComes) {
    FakeKnobWindow window;
    KnobModel knob(window);
    knob.onResize(65, 65);
    EXPECT_EQ(knob.KnobSize(), 65);
    EXPECT_EQ(knob.Radius(), 32);
}

struct KeyCase {
    int start;
    KnobKey key;
    int position;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << "key " << static_cast<int>(c.key) << " at " << c.start;
}

class KnobKeys : public KnobTest, public ::testing::WithParamInterface<KeyCase> {};

// SetPosition fires OnChange itself, so the counter is reset before the key. One call is expected
// even where the key cannot move the knob, as with Up at 127.
TEST_P(KnobKeys, KeysMoveThePositionAndAlwaysFire) {
    const KeyCase& c = GetParam();
    knob.SetPosition(c.start);
    changes = 0;
    knob.KeyDown(c.key);
    EXPECT_EQ(knob.Position(), c.position);
    EXPECT_EQ(changes, 1);
}

// Page keys move by the default page size of 10 and stop at the ends: 120 + 10 is limited to 127,
// and 5 - 10 to 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, KnobKeys,
    ::testing::Values(KeyCase{127, KnobKey::Up, 127}, KeyCase{127, KnobKey::Right, 127},
                      KeyCase{50, KnobKey::Up, 51}, KeyCase{50, KnobKey::Right, 51},
                      KeyCase{50, KnobKey::Left, 49}, KeyCase{50, KnobKey::Down, 49},
                      KeyCase{0, KnobKey::Down, 0}, KeyCase{5, KnobKey::End, 127},
                      KeyCase{5, KnobKey::Home, 0}, KeyCase{50, KnobKey::PageUp, 60},
                      KeyCase{120, KnobKey::PageUp, 127}, KeyCase{50, KnobKey::PageDown, 40},
                      KeyCase{5, KnobKey::PageDown, 0}));

TEST_F(KnobTest, OtherKeysAreIgnored) {
    knob.SetPosition(50);
    changes = 0;
    knob.KeyDown(KnobKey::Other);
    EXPECT_EQ(knob.Position(), 50);
    EXPECT_EQ(changes, 0);
}

TEST_F(KnobTest, PageSizeIsTheStepOfPageKeys) {
    knob.SetPageSize(25);
    knob.SetPosition(50);
    knob.KeyDown(KnobKey::PageDown);
    EXPECT_EQ(knob.Position(), 25);
}

// The corner is about 28 pixels from the centre, beyond the radius of 20. The movement before the
// press points at position 44, so a press taken by mistake would show as a changed position.
TEST_F(KnobTest, PressInACornerOutsideTheDiscDoesNothing) {
    knob.MouseMove(0, 0);
    knob.MouseDown(MouseButton::Left, 0, 0);
    EXPECT_FALSE(window.focused);
    EXPECT_FALSE(knob.Dragging());
    EXPECT_EQ(knob.Position(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(KnobTest, PressInsideTheDiscFiresEvenWithoutAChange) {
    knob.MouseMove(20, 39); // selects 0, where the knob already is
    knob.MouseDown(MouseButton::Left, 20, 30);
    EXPECT_TRUE(window.focused);
    EXPECT_TRUE(knob.Dragging());
    EXPECT_EQ(knob.Position(), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(KnobTest, PressUsesTheAngleOfTheLatestMovement) {
    knob.MouseMove(20, 0);                     // straight up: 63
    knob.MouseDown(MouseButton::Left, 39, 20); // the press point itself would say 102
    EXPECT_EQ(knob.Position(), 63);
}

// Both presses land 10 pixels from the centre, well inside the disc, so the button alone is the
// reason they are refused.
TEST_F(KnobTest, OnlyTheLeftButtonStartsADrag) {
    knob.MouseMove(20, 0);
    knob.MouseDown(MouseButton::Right, 20, 10);
    knob.MouseDown(MouseButton::Middle, 20, 10);
    EXPECT_FALSE(knob.Dragging());
    EXPECT_FALSE(window.focused);
    EXPECT_EQ(changes, 0);
}

// The press at (20, 0) is exactly one radius from the centre, so the edge still counts as inside
// the disc.
TEST_F(KnobTest, DragFollowsThePointerAndReleaseKeepsTheLastValue) {
    knob.MouseMove(20, 0);
    knob.MouseDown(MouseButton::Left, 20, 0);
    EXPECT_EQ(knob.Position(), 63);
    knob.MouseMove(39, 20);
    EXPECT_EQ(knob.Position(), 102);
    const int changesBefore = changes;
    knob.MouseMove(39, 20); // same value: no update
    EXPECT_EQ(changes, changesBefore);
    knob.MouseUp();
    EXPECT_FALSE(knob.Dragging());
    EXPECT_EQ(knob.Position(), 102);
    EXPECT_EQ(changes, changesBefore); // release at the same value changes nothing
    knob.MouseMove(20, 0);
    EXPECT_EQ(knob.Position(), 102); // no drag any more
}

TEST_F(KnobTest, FocusLossEndsADragWithoutTakingAPosition) {
    knob.MouseMove(20, 0);
    knob.MouseDown(MouseButton::Left, 20, 0);
    window.focused = false;
    knob.onFocusOut();
    EXPECT_FALSE(knob.Dragging());
    // This movement points at 102, but the drag is already over, so neither it nor the release may
    // take that value.
    knob.MouseMove(39, 20);
    knob.MouseUp();
    EXPECT_EQ(knob.Position(), 63);
}

struct SpringCase {
    int min;
    int max;
    int rest;
};

void PrintTo(const SpringCase& c, std::ostream* out) {
    *out << c.min << ".." << c.max;
}

class KnobSpring : public KnobTest, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(KnobSpring, ReturnsToZeroLimitedByTheRange) {
    const SpringCase& c = GetParam();
    knob.SetParams(c.min, c.min, c.max);
    knob.SetSpringLoaded(true);
    EXPECT_EQ(knob.Position(), c.rest);

    // Follows a drag, returns on release.
    knob.MouseMove(39, 20);
    // The press takes angle 0 from the movement above, not from the centre it lands on. The next
    // movement, to straight above, selects -1 in -64..63 and 15 in 10..20, both away from the rest
    // position.
    knob.MouseDown(MouseButton::Left, 20, 20);
    knob.MouseMove(20, 0);
    EXPECT_NE(knob.Position(), c.rest);
    knob.MouseUp();
    EXPECT_EQ(knob.Position(), c.rest);

    // Keys move it freely while it has the focus; losing the focus brings it back.
    knob.KeyDown(KnobKey::End);
    EXPECT_EQ(knob.Position(), c.max);
    window.focused = false;
    knob.onFocusOut();
    EXPECT_EQ(knob.Position(), c.rest);

    // Setting it again returns it again.
    knob.KeyDown(KnobKey::End);
    knob.SetSpringLoaded(true);
    EXPECT_EQ(knob.Position(), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Ranges, KnobSpring,
                         ::testing::Values(SpringCase{-64, 63, 0}, SpringCase{10, 20, 10}));

TEST_F(KnobTest, WithoutSpringTheKnobStaysWhereItWasLeft) {
    knob.SetPosition(90);
    knob.onFocusOut();
    knob.SetSpringLoaded(false);
    EXPECT_EQ(knob.Position(), 90);
}

// The old indicator is erased with the Face pen, so an indicator in that colour would vanish into
// the face. Refusing it, or setting the current colour again, asks for no repaint; a real change
// asks for one.
TEST_F(KnobTest, LineColorRefusesTheFaceColour) {
    knob.SetLineColor(ColorRole::Face);
    EXPECT_EQ(knob.LineColor(), Color{ColorRole::Caption});
    EXPECT_EQ(window.invalidations, 0);
    knob.SetLineColor(ColorRole::Caption);
    EXPECT_EQ(window.invalidations, 0);
    knob.SetLineColor(Rgb{200, 0, 0});
    EXPECT_EQ(knob.LineColor(), (Color{Rgb{200, 0, 0}}));
    EXPECT_EQ(window.invalidations, 1);
}

TEST_F(KnobTest, LabelPreviewsThePointerAndFollowsTheKnob) {
    FakeKnobLabel label;
    knob.SetPosition(5);
    knob.SetPositionLabel(&label);
    EXPECT_EQ(label.caption, "5 ");
    knob.SetCaption("Hz");
    EXPECT_EQ(label.caption, "5 Hz");

    knob.MouseMove(20, 0);
    EXPECT_EQ(label.caption, "63 Hz");
    EXPECT_EQ(knob.Position(), 5);
    // Leaving ends the preview, so the label goes back from 63 to the position, which the movement
    // did not touch.
    knob.onMouseLeave();
    EXPECT_EQ(label.caption, "5 Hz");

    knob.KeyDown(KnobKey::Up);
    EXPECT_EQ(label.caption, "6 Hz");

    window.visible = false;
    knob.onVisibilityChanged();
    EXPECT_FALSE(label.visible);
    window.visible = true;
    knob.onVisibilityChanged();
    EXPECT_TRUE(label.visible);

    window.enabled = false;
    knob.onEnabledChanged();
    EXPECT_FALSE(label.enabled);
    window.enabled = true;
    knob.onEnabledChanged();
    EXPECT_TRUE(label.enabled);

    // A label that goes away is forgotten.
    knob.SetPositionLabel(nullptr);
    knob.SetPosition(9);
    EXPECT_EQ(label.caption, "6 Hz");
}

// The text is the number, one blank and the caption unchanged, so the caption's own leading blank
// makes two blanks after -12.
TEST_F(KnobTest, LabelShowsNegativeValuesAndTheCaptionLiterally) {
    FakeKnobLabel label;
    knob.SetCaption(" dB ");
    knob.SetParams(-12, -64, 63);
    knob.SetPositionLabel(&label);
    EXPECT_EQ(label.caption, "-12  dB ");
}

// The face, the rim and the indicator of a 40 x 40 knob at position 0 (240 degrees).
const std::vector<std::string> FacePaint{
    "pen Face",
    "brush Face",
    "brush solid",
    "ellipse 2,2,38,38",
    "width 2",
    "pen Highlight",
    "arc 2,2,40,40 from 40,0 to 0,40",
    "pen Shadow",
    "arc 1,1,39,39 from 0,40 to 40,0",
};

// The full ring comes first and the upper left arc is drawn over part of it. With the order
// reversed, the ring would cover the arc's colour.
std::vector<std::string> statePaint(const char* rim, const char* upperLeft) {
    return {"width 1",
            "brush clear",
            std::string("pen ") + rim,
            "ellipse 0,0,40,40",
            std::string("pen ") + upperLeft,
            "arc 0,0,40,40 from 40,0 to 0,40"};
}

// The old indicator is erased in the Face colour before the new one is drawn, since the two can
// overlap. The shifted points lie one pixel right and one down and carry the highlight, which goes
// before the main line so that the main line stays on top where they meet.
std::vector<std::string> indicatorPaint(const char* oldInner, const char* oldOuter,
                                        const char* oldInnerShifted, const char* oldOuterShifted,
                                        const char* inner, const char* outer,
                                        const char* innerShifted, const char* outerShifted) {
    return {"pen Face",
            std::string("line ") + oldInnerShifted + " " + oldOuterShifted,
            std::string("polyline ") + oldInner + " " + oldOuter,
            "pen Highlight",
            std::string("line ") + innerShifted + " " + outerShifted,
            "pen Caption",
            std::string("polyline ") + inner + " " + outer};
}

// The parts are appended in the order given, which has to be the expected paint order.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(KnobTest, PaintDrawsFaceRimAndIndicator) {
    drawn().clear();
    knob.Paint();
    // No indicator has been drawn yet, so the erase step runs on points that are still 0,0.
    const auto firstIndicator =
        indicatorPaint("0,0", "0,0", "1,1", "1,1", "16,28", "13,33", "17,29", "14,34");
    EXPECT_EQ(drawn(), joined({FacePaint, statePaint("#000000", "Shadow"), firstIndicator}));
    // The expected points fit lengths of radius - 11 = 9 and radius - 5 = 15 from the centre (20,
    // 20), with halves going towards the centre. At 240 degrees the inner offset is 4.5 left and
    // 7.8 down, taken as 4 and 8, hence (16, 28). The outer one is 7.5 and 13.0, taken as 7 and
    // 13, hence (13, 33).
    EXPECT_EQ(knob.IndicatorInner(), (Point{16, 28}));
    EXPECT_EQ(knob.IndicatorOuter(), (Point{13, 33}));
}

// The knob draws at once inside SetPosition and has to remember the points it drew last: the
// second change erases exactly the line that the first one put there.
TEST_F(KnobTest, PositionChangeRedrawsOnlyTheIndicator) {
    knob.Paint();
    drawn().clear();
    knob.SetPosition(127); // -60 degrees
    EXPECT_EQ(drawn(), indicatorPaint("16,28", "13,33", "17,29", "14,34", "24,28", "27,33", "25,29",
                                      "28,34"));
    drawn().clear();
    knob.SetPosition(63); // 91 degrees, nearly straight up
    EXPECT_EQ(drawn(),
              indicatorPaint("24,28", "27,33", "25,29", "28,34", "20,11", "20,5", "21,12", "21,6"));
}

TEST_F(KnobTest, RimShowsEnableAndFocus) {
    struct Case {
        bool enabled;
        bool focused;
        const char* rim;
        const char* upperLeft;
    };
    for (const Case& c :
         {Case{true, false, "#000000", "Shadow"}, Case{true, true, "#000000", "#000000"},
          Case{false, false, "Shadow", "Shadow"}}) {
        window.enabled = c.enabled;
        window.focused = c.focused;
        drawn().clear();
        knob.PaintState();
        EXPECT_EQ(drawn(), statePaint(c.rim, c.upperLeft)) << c.enabled << c.focused;
    }
}

// Focus stays set while the window is disabled, so the second paint has a Shadow ring with a black
// upper left arc. The ring follows the enabled state and the arc follows the focus.
TEST_F(KnobTest, FocusAndEnableChangesRepaintTheRim) {
    drawn().clear();
    window.focused = true;
    knob.onFocusIn();
    window.enabled = false;
    knob.onEnabledChanged();
    EXPECT_EQ(drawn(), joined({statePaint("#000000", "#000000"), statePaint("Shadow", "#000000")}));
}

// The fill covers the whole square, face included, so the face, rim and indicator have to be
// painted again on top of it. The position has not changed, which is why the old and new indicator
// points are equal.
TEST_F(KnobTest, ParentColourFillsTheCornersThenRepaints) {
    knob.Paint();
    drawn().clear();
    knob.onParentColorChanged(Rgb{1, 2, 3});
    const auto indicator =
        indicatorPaint("16,28", "13,33", "17,29", "14,34", "16,28", "13,33", "17,29", "14,34");
    EXPECT_EQ(drawn(), joined({{"brush #010203", "brush solid", "fill 0,0,40,40"},
                               FacePaint,
                               statePaint("#000000", "Shadow"),
                               indicator}));
}

// The indicator keeps its distance from the rim and does not grow in proportion: radius 32 gives
// lengths 21 and 27. At 240 degrees that is (32 - 10, 32 + 18) for the inner end and (32 - 13, 32
// + 23) for the outer one.
TEST_F(KnobTest, IndicatorScalesWithTheRadius) {
    knob.onResize(65, 65); // radius 32
    knob.SetPosition(0);
    EXPECT_EQ(knob.IndicatorInner(), (Point{22, 50}));
    EXPECT_EQ(knob.IndicatorOuter(), (Point{19, 55}));
}

// The width of this range is 4294967295, too large for int, and a page up from the highest value
// or a step down from the lowest would overflow if added as int. The step is tiny, about
// 0.00000007 degrees, but must still be above zero for the angles to work.
TEST_F(KnobTest, RangeAsWideAsIntStaysWithinIt) {
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    knob.SetParams(highest, lowest, highest);
    EXPECT_GT(knob.StepAngle(), 0.0f);
    EXPECT_EQ(knob.Angle(), -60);
    knob.KeyDown(KnobKey::PageUp);
    EXPECT_EQ(knob.Position(), highest);
    knob.KeyDown(KnobKey::Home);
    knob.KeyDown(KnobKey::Down);
    EXPECT_EQ(knob.Position(), lowest);
    EXPECT_EQ(knob.Angle(), 240);
    EXPECT_EQ(knob.CalcPosition(-60), highest);
    EXPECT_EQ(knob.CalcPosition(240), lowest);
}

// These calls set values the knob already holds, so OnChange reports the call and not a
// difference. A drag behaves otherwise and skips a movement that selects the same value.
TEST_F(KnobTest, EverySetterFiresOnChange) {
    knob.SetPosition(0);
    knob.SetMin(0);
    knob.SetMax(127);
    knob.SetParams(0, 0, 127);
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace presetedit
