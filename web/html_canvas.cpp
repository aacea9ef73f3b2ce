#include "web/html_canvas.h"

#include <cstdint>
#include <utility>

// The page's side, in html_canvas.js. Colours as colourCode makes them.
extern "C" {
void tq_canvas_resize(const char* id, int width, int height);
void tq_canvas_focus(const char* id);
void tq_canvas_ellipse(const char* id, int left, int top, int right, int bottom, int pen,
                       int penWidth, int brush);
void tq_canvas_arc(const char* id, int left, int top, int right, int bottom, double startDegrees,
                   double spanDegrees, int pen, int penWidth);
void tq_canvas_line(const char* id, int x0, int y0, int x1, int y1, int pen, int penWidth);
void tq_canvas_fill(const char* id, int left, int top, int right, int bottom, int brush);
}

namespace web {

namespace {

using presetedit::Color;
using presetedit::ColorRole;
using presetedit::Rgb;

// 0xRRGGBB for a colour, -1 - the role's number for a role, NoBrush for none.
constexpr int NoBrush = -100;

int colourCode(Color color) {
    if (const auto* rgb = std::get_if<Rgb>(&color)) {
        return rgb->red << 16 | rgb->green << 8 | rgb->blue;
    }
    return -1 - static_cast<int>(std::get<ColorRole>(color));
}

} // namespace

HtmlCanvas::HtmlCanvas(std::string elementId) : id(std::move(elementId)) {}

void HtmlCanvas::resize(int width, int height) {
    tq_canvas_resize(id.c_str(), width, height);
}

void HtmlCanvas::focus() {
    tq_canvas_focus(id.c_str());
}

void HtmlCanvas::ellipse(presetedit::Rect box) {
    tq_canvas_ellipse(
        id.c_str(), box.left, box.top, box.right, box.bottom, colourCode(penColor), penWidth,
        brushStyle == presetedit::BrushStyle::Solid ? colourCode(brushColor) : NoBrush);
}

void HtmlCanvas::arc(presetedit::Rect box, presetedit::Point from, presetedit::Point to) {
    const presetedit::ArcSweep sweep = presetedit::arcSweep(box, from, to);
    tq_canvas_arc(id.c_str(), box.left, box.top, box.right, box.bottom, sweep.startDegrees,
                  sweep.spanDegrees, colourCode(penColor), penWidth);
}

void HtmlCanvas::line(presetedit::Point from, presetedit::Point to) {
    tq_canvas_line(id.c_str(), from.x, from.y, to.x, to.y, colourCode(penColor), penWidth);
}

void HtmlCanvas::polyline(std::span<const presetedit::Point> points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        line(points[i - 1], points[i]);
    }
}

void HtmlCanvas::fillRect(presetedit::Rect box) {
    tq_canvas_fill(id.c_str(), box.left, box.top, box.right, box.bottom, colourCode(brushColor));
}

} // namespace web
