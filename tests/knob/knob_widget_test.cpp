// The knob widget in a real window on the offscreen platform: events reach the model, focus and
// arrow keys behave, and what the model draws shows up in the widget's pixels.

#include "qt/presetedit/knob_widget.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace presetedit {
namespace {

// A shown, active window with a line edit before a 40 x 40 knob.
class KnobWidgetTest : public ::testing::Test {
protected:
    // Focus is given to a widget only in an active window, hence the wait before setFocus.
    // Starting with the focus in the line edit lets the cases see the knob both without and with
    // it.
    KnobWidgetTest() {
        top.resize(200, 120);
        edit->setGeometry(100, 10, 80, 20);
        knob->move(10, 10);
        top.show();
        QApplication::setActiveWindow(&top);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
        edit->setFocus();
    }

    // Colours as 8-bit RGB, the way the surface holds them.
    QRgb pixel(QPoint at) { return knob->grab().toImage().pixel(at); }
    // Names the Active group outright, so the expected colour does not depend on the state the
    // widget is in when asked.
    QRgb role(QPalette::ColorRole colorRole) {
        return knob->palette().color(QPalette::Active, colorRole).rgb();
    }

    // Owns the two children below and deletes them, so they need no delete. The spy is declared
    // last because it connects to the knob, and so it is destroyed before the knob is.
    QWidget top;
    QLineEdit* edit = new QLineEdit(&top);
    KnobWidget* knob = new KnobWidget(&top);
    QSignalSpy changes{knob, &KnobWidget::changed};
};

TEST_F(KnobWidgetTest, StartsSquareWithTheDefaultRange) {
    EXPECT_EQ(knob->size(), QSize(40, 40));
    EXPECT_EQ(knob->model().KnobSize(), 40);
    EXPECT_EQ(knob->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(knob->Min(), 0);
    EXPECT_EQ(knob->Max(), 127);
    EXPECT_EQ(knob->Position(), 0);
    // 300 degrees of travel shared out over 127 steps.
    EXPECT_FLOAT_EQ(knob->model().StepAngle(), 2.3622048f);
}

// Arrow keys could also be taken for moving the focus, so each step checks that the knob keeps it.
// The steps build on one another: Page Down from 127 gives 117, and the second Left stays at 0.
TEST_F(KnobWidgetTest, ArrowAndPageKeysStayWithTheKnob) {
    knob->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(knob->hasFocus());
    struct Step {
        Qt::Key key;
        int position;
    };
    for (const Step& step :
         {Step{Qt::Key_Up, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Left, 0},
          Step{Qt::Key_Left, 0}, Step{Qt::Key_PageUp, 10}, Step{Qt::Key_End, 127},
          Step{Qt::Key_PageDown, 117}, Step{Qt::Key_Home, 0}}) {
        QTest::keyClick(knob, step.key);
        EXPECT_EQ(knob->Position(), step.position) << step.key;
        EXPECT_TRUE(knob->hasFocus()) << step.key;
    }
    // Nine keys, nine signals: the second Left counts too, although the knob already stood at its
    // minimum. A letter key adds none.
    EXPECT_EQ(changes.count(), 9);
    QTest::keyClick(knob, Qt::Key_A);
    EXPECT_EQ(changes.count(), 9);
}

TEST_F(KnobWidgetTest, TabReachesTheKnobAndLeavesIt) {
    knob->setFocus(Qt::TabFocusReason);
    // The knob was created last, so it ends the window's tab order and Tab wraps round to the line
    // edit.
    QTest::keyClick(knob, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(KnobWidgetTest, ClickInsideTheDiscTakesFocusAndSelects) {
    // The disc has its centre at (20, 20) and a radius of 20. The corner point is about 27 away,
    // so although it lies inside the widget's rectangle the click must do nothing.
    QTest::mouseClick(knob, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_FALSE(knob->hasFocus());
    EXPECT_EQ(changes.count(), 0);

    QTest::mouseClick(knob, Qt::LeftButton, Qt::NoModifier, QPoint(20, 2)); // straight above
    // The focus policy is TabFocus, so Qt gives no focus on a click; the widget has to take it
    // itself.
    EXPECT_TRUE(knob->hasFocus());
    // Straight above is half of the travel, 150 of 300 degrees or 63.5 steps, and the knob settles
    // on 63.
    EXPECT_EQ(knob->Position(), 63);
    EXPECT_FALSE(knob->model().Dragging());
}

TEST_F(KnobWidgetTest, DragFollowsThePointer) {
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, QPoint(20, 2));
    EXPECT_TRUE(knob->model().Dragging());
    // The event names the left button as held but no button as its cause, which is how Qt reports
    // a move during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(39, 20), knob->mapToGlobal(QPointF(39, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    // Straight to the right is 240 of the 300 degrees, 101.6 steps, which gives 102.
    EXPECT_EQ(knob->Position(), 102);
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, QPoint(39, 20));
    EXPECT_FALSE(knob->model().Dragging());
    EXPECT_EQ(knob->Position(), 102);
}

// The width is the side that changes in both calls and the height follows it, growing from 40 to
// 60 and then shrinking from 60 to 50. Taking the smaller side would fail the first, taking the
// larger the second.
TEST_F(KnobWidgetTest, ResizingKeepsItSquare) {
    knob->resize(60, 40);
    EXPECT_EQ(knob->size(), QSize(60, 60));
    EXPECT_EQ(knob->model().Radius(), 30);
    knob->resize(50, 60);
    EXPECT_EQ(knob->size(), QSize(50, 50));
}

TEST_F(KnobWidgetTest, LabelFollowsTheKnob) {
    // Held apart from the window so that the case can delete it early; a deleted child leaves its
    // parent's list, so the window does not delete it again.
    auto label = std::make_unique<QLabel>(&top);
    knob->SetCaption("Hz");
    knob->SetPosition(5);
    // Attaching has to write the text at once, as the caption and the position were set before
    // there was a label.
    knob->SetPositionLabel(label.get());
    EXPECT_EQ(label->text(), "5 Hz");
    knob->SetCaption("kHz");
    EXPECT_EQ(label->text(), "5 kHz");
    // Attaching the same label again shows the position again.
    label->setText("typed over");
    knob->SetPositionLabel(label.get());
    EXPECT_EQ(label->text(), "5 kHz");

    // The label shares the knob's visibility and enabled state in both directions, not just its
    // text.
    knob->hide();
    EXPECT_TRUE(label->isHidden());
    knob->show();
    EXPECT_FALSE(label->isHidden());
    knob->setEnabled(false);
    EXPECT_FALSE(label->isEnabled());
    knob->setEnabled(true);
    EXPECT_TRUE(label->isEnabled());

    // A deleted label is forgotten.
    label.reset();
    // The knob has to notice the deletion by itself, as nobody detached the label. The SetPosition
    // after it would otherwise write to a destroyed widget.
    EXPECT_EQ(knob->PositionLabel(), nullptr);
    knob->SetPosition(9);
}

TEST_F(KnobWidgetTest, SurfaceShowsTheIndicatorAndErasesTheOldOne) {
    // Position 0 draws from (16, 28) to (13, 33) with its highlight one pixel lower right.
    EXPECT_EQ(pixel({16, 28}), role(QPalette::Highlight));
    EXPECT_EQ(pixel({17, 29}), role(QPalette::Light));
    // The mirror image of position 0 about the centre column x = 20: 16 becomes 24 and 13 becomes
    // 27.
    knob->SetPosition(127); // from (24, 28) to (27, 33)
    // Both the old line and its highlight must be back to the colour of the face; a redraw that
    // left out the erasing would collect indicators.
    EXPECT_EQ(pixel({16, 28}), role(QPalette::Button));
    EXPECT_EQ(pixel({17, 29}), role(QPalette::Button));
    EXPECT_EQ(pixel({24, 28}), role(QPalette::Highlight));
    // A new colour has to redraw the indicator without any change of position.
    knob->SetLineColor(Rgb{200, 0, 0});
    EXPECT_EQ(pixel({24, 28}), qRgb(200, 0, 0));
}

TEST_F(KnobWidgetTest, RimShowsFocus) {
    // The top of the rim belongs to the upper-left half: grey without focus, black with it.
    EXPECT_EQ(pixel({20, 0}), role(QPalette::Dark));
    knob->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(pixel({20, 0}), qRgb(0, 0, 0));
    // The lower right half stays black.
    edit->setFocus();
    // Checked with the focus gone again, so the black here is the rim's own and not the sign of
    // focus.
    EXPECT_EQ(pixel({20, 39}), qRgb(0, 0, 0));
}

TEST_F(KnobWidgetTest, UpperLeftRimHasNoBlackWithoutFocus) {
    // The grey half is drawn over the black ring; every pixel of the ring must be covered, at
    // each size the editor uses.
    for (const int side : {40, 49, 65}) {
        knob->resize(side, side);
        // Grabbed once for each size; calling pixel() in the loops would render the widget anew
        // for every point.
        const QImage surface = knob->grab().toImage();
        for (int y = 0; y < side; ++y) {
            // Clear of the diagonal, where the halves meet.
            for (int x = 0; x + y < side - 2; ++x) {
                EXPECT_NE(surface.pixel(x, y), qRgb(0, 0, 0))
                    << side << " x " << side << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(KnobWidgetTest, CornersShowTheParentColour) {
    QPalette palette = top.palette();
    palette.setColor(QPalette::Window, QColor(10, 120, 30));
    top.setPalette(palette);
    // Grabs the parent, so the knob is seen drawn over its window. The first point is the knob's
    // own top left corner, outside the disc; the second is its centre, which keeps the colour of
    // the face.
    const QImage window = top.grab().toImage();
    EXPECT_EQ(window.pixel(knob->pos()), qRgb(10, 120, 30));
    EXPECT_EQ(window.pixel(knob->pos() + QPoint(20, 20)), role(QPalette::Button));
}

TEST_F(KnobWidgetTest, AssistiveTechnologySeesASliderWithItsReadout) {
    QLabel readout("first text", &top);
    // As the editor's window does: its handler rewrites the read-out.
    QObject::connect(knob, &KnobWidget::changed, &readout,
                     [&readout, this] { readout.setText(QString("%1 dB").arg(knob->Position())); });
    knob->setObjectName("EqLowGain");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(knob);
    ASSERT_NE(face, nullptr);
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    // Until an accessible name is set, the object name stands in for it.
    EXPECT_EQ(face->text(QAccessible::Name), "EqLowGain");
    knob->setAccessibleName("Low Gain");
    EXPECT_EQ(face->text(QAccessible::Name), "Low Gain");
    // With no read-out attached the value text is the bare position; with one it is whatever that
    // label shows, even text unrelated to the position.
    EXPECT_EQ(face->text(QAccessible::Value), "0");
    knob->setReadout(&readout);
    EXPECT_EQ(face->text(QAccessible::Value), "first text");
    EXPECT_EQ(value->currentValue().toInt(), 0);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 127);
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);

    struct Move {
        const char* how;
        std::function<void()> move;
        int position;
        int maximum;
    };
    // The moves run in order on one knob, each from where the last one ended. Lowering the maximum
    // to 5 pulls the position from 10 down to 5.
    const Move moves[] = {
        {"Page Up", [this] { QTest::keyClick(knob, Qt::Key_PageUp); }, 10, 127},
        {"a smaller range", [this] { knob->SetMax(5); }, 5, 5},
        {"the interface", [value] { value->setCurrentValue(3); }, 3, 5},
    };
    knob->setFocus(Qt::TabFocusReason);
    for (const Move& m : moves) {
        m.move();
        EXPECT_EQ(knob->Position(), m.position) << m.how;
        EXPECT_EQ(value->currentValue().toInt(), m.position) << m.how;
        EXPECT_EQ(value->maximumValue().toInt(), m.maximum) << m.how;
        // The read-out is rewritten only by the changed signal, so this also proves that each way
        // of moving emits it, the smaller range included; without it the text would still say 10
        // dB.
        EXPECT_EQ(face->text(QAccessible::Value), QString("%1 dB").arg(m.position)) << m.how;
    }
}

} // namespace
} // namespace presetedit
