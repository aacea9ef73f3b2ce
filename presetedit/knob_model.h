#pragma once
// The rotary knob without its toolkit: an integer Position between Min and Max, edited by mouse
// and keys, drawn as a raised disc whose indicator sweeps 300 degrees from the lower left (Min)
// over the top to the lower right (Max). A window adapter feeds it the window's events and gives
// it a surface to draw on; everything the knob decides happens here.

#include "presetedit/canvas.h"

#include <cstdint>
#include <functional>
#include <string>

namespace presetedit {

// What the knob needs of the window it lives in.
class KnobWindow {
public:
    virtual ~KnobWindow() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isEnabled() const = 0;
    // The window's own visibility flag, not whether its parents show it.
    virtual bool isVisible() const = 0;
    virtual bool hasFocus() const = 0;
    virtual void takeFocus() = 0;
    // Width and height both become side; left and top stay.
    virtual void setSize(int side) = 0;
    // Draws straight onto the window's surface, outside a paint cycle too.
    virtual Canvas& canvas() = 0;
    // Asks for a full repaint later.
    virtual void invalidate() = 0;
};

// A text label that shows the knob's position.
class KnobLabel {
public:
    virtual ~KnobLabel() = default;
    virtual void setCaption(const std::string& text) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setVisible(bool visible) = 0;
};

enum class MouseButton { Left, Right, Middle };

// Virtual-key codes of the keys the knob handles.
enum class KnobKey {
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Other = 0,
};

class KnobModel {
public:
    explicit KnobModel(KnobWindow& window);
    KnobModel(const KnobModel&) = delete;
    KnobModel& operator=(const KnobModel&) = delete;

    int Min() const { return minimum; }
    int Max() const { return maximum; }
    int Position() const { return position; }
    void SetPosition(int value);
    void SetMin(int value);
    void SetMax(int value);
    // The one place where Position, Min and Max change; fires OnChange on every call.
    void SetParams(int newPosition, int newMin, int newMax);

    Color LineColor() const { return lineColor; }
    void SetLineColor(Color color);
    std::uint16_t PageSize() const { return pageSize; }
    void SetPageSize(std::uint16_t value) { pageSize = value; }
    bool SpringLoaded() const { return springLoaded; }
    void SetSpringLoaded(bool value);
    KnobLabel* PositionLabel() const { return positionLabel; }
    // Also the way to forget a label that is going away.
    void SetPositionLabel(KnobLabel* label);
    const std::string& Caption() const { return caption; }
    void SetCaption(const std::string& text);

    // Called with every position update, also when nothing changed.
    std::function<void()> OnChange;

    void SetSteps();
    void CalcAngle();
    int CalcPosition(int angle) const;
    void ShowPosition(int value);

    float StepAngle() const { return stepAngle; }
    int Angle() const { return angle; }
    int MouseAngle() const { return mouseAngle; }
    bool Dragging() const { return dragging; }
    int KnobSize() const { return knobSize; }
    int Radius() const { return radius; }
    Point IndicatorInner() const { return indicatorInner; }
    Point IndicatorOuter() const { return indicatorOuter; }

    // The window's events.
    void onCreate();
    void onResize(int newWidth, int newHeight);
    void onFocusIn();
    void onFocusOut();
    void onMouseLeave();
    void onEnabledChanged();
    void onVisibilityChanged();
    void onParentColorChanged(Color parentColor);
    void MouseDown(MouseButton button, int x, int y);
    // Any button ends a drag.
    void MouseUp();
    void MouseMove(int x, int y);
    void KeyDown(KnobKey key);

    void Paint();
    void PaintKnob();
    void PaintState();
    void PaintIndicator();

private:
    bool insideDisc(int x, int y) const;

    KnobWindow& window;
    Color lineColor = ColorRole::Caption;
    int minimum = 0;
    int maximum = 127;
    int position = 0;
    KnobLabel* positionLabel = nullptr;
    bool springLoaded = false;
    std::uint16_t pageSize = 10;
    int knobSize = 0;
    int radius = 20;
    // Kept in single precision on purpose: with 0..127 the pointer straight up then selects 63
    // rather than landing on the tie 63.5.
    float stepAngle = 0.0f;
    int angle = 0;
    int mouseAngle = 0;
    bool dragging = false;
    Point indicatorInner;
    Point indicatorOuter;
    std::string caption;
};

} // namespace presetedit
