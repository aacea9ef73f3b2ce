#pragma once
// The drawing surface the knob paints on: a pen and a brush that persist between calls, and the
// few figures the knob needs. The Qt widget draws through a QPainter; tests record the calls.

#include <cstdint>
#include <span>
#include <variant>

namespace presetedit {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Left, top, right, bottom; right and bottom lie just outside the box.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Colour roles, resolved by whoever draws (the Qt canvas from the widget's palette). Parent is
// whatever the control's parent shows beneath it.
enum class ColorRole { Face, Highlight, Shadow, Caption, Parent };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

using Color = std::variant<ColorRole, Rgb>;

inline constexpr Color Black = Rgb{0, 0, 0};

enum class BrushStyle { Solid, Clear };

// Where an arc of Canvas::arc runs, in degrees counter-clockwise from the positive x axis (screen
// y grows downwards): from the ray through its first point, a span of more than 0 and at most a
// full turn, which it is when both rays coincide.
struct ArcSweep {
    double startDegrees = 0.0;
    double spanDegrees = 0.0;
};

ArcSweep arcSweep(Rect box, Point from, Point to);

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPenColor(Color color) = 0;
    virtual void setPenWidth(int width) = 0;
    virtual void setBrushColor(Color color) = 0;
    virtual void setBrushStyle(BrushStyle style) = 0;

    // Outlined with the pen, filled with the brush.
    virtual void ellipse(Rect box) = 0;
    // The part of the ellipse inscribed in box that runs counter-clockwise from the ray through
    // from to the ray through to (rays from the centre of the box).
    virtual void arc(Rect box, Point from, Point to) = 0;
    virtual void line(Point from, Point to) = 0;
    virtual void polyline(std::span<const Point> points) = 0;
    // Filled with the brush, no outline.
    virtual void fillRect(Rect box) = 0;
};

} // namespace presetedit
