#include "win32/presetedit/gdi_canvas.h"

#include <vector>

namespace presetedit::win32 {

GdiCanvas::GdiCanvas(HDC context)
    : dc(context), firstPen(GetCurrentObject(context, OBJ_PEN)),
      firstBrush(GetCurrentObject(context, OBJ_BRUSH)) {
    selectPen();
    selectBrush();
}

GdiCanvas::~GdiCanvas() {
    SelectObject(dc, firstPen);
    SelectObject(dc, firstBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

COLORREF GdiCanvas::resolve(Color color) {
    if (const auto* rgb = std::get_if<Rgb>(&color)) {
        return RGB(rgb->red, rgb->green, rgb->blue);
    }
    switch (std::get<ColorRole>(color)) {
    case ColorRole::Face:
        return GetSysColor(COLOR_BTNFACE);
    case ColorRole::Highlight:
        return GetSysColor(COLOR_BTNHIGHLIGHT);
    case ColorRole::Shadow:
        return GetSysColor(COLOR_BTNSHADOW);
    case ColorRole::Caption:
        return GetSysColor(COLOR_ACTIVECAPTION);
    case ColorRole::Parent:
        // The editor window's background.
        return GetSysColor(COLOR_BTNFACE);
    }
    return RGB(0, 0, 0);
}

void GdiCanvas::selectPen() {
    HPEN next = CreatePen(PS_SOLID, penWidth, resolve(penColor));
    SelectObject(dc, next);
    DeleteObject(pen);
    pen = next;
}

void GdiCanvas::selectBrush() {
    HBRUSH next = CreateSolidBrush(resolve(brushColor));
    SelectObject(dc, brushStyle == BrushStyle::Solid ? static_cast<HGDIOBJ>(next)
                                                     : GetStockObject(NULL_BRUSH));
    DeleteObject(brush);
    brush = next;
}

void GdiCanvas::setPenColor(Color color) {
    penColor = color;
    selectPen();
}

void GdiCanvas::setPenWidth(int width) {
    penWidth = width;
    selectPen();
}

void GdiCanvas::setBrushColor(Color color) {
    brushColor = color;
    selectBrush();
}

void GdiCanvas::setBrushStyle(BrushStyle style) {
    brushStyle = style;
    selectBrush();
}

void GdiCanvas::ellipse(Rect box) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
}

void GdiCanvas::arc(Rect box, Point from, Point to) {
    // GDI's arcs run counter-clockwise unless told otherwise, as the canvas's do.
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    Arc(dc, box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
}

void GdiCanvas::line(Point from, Point to) {
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

void GdiCanvas::polyline(std::span<const Point> points) {
    std::vector<POINT> gdiPoints;
    gdiPoints.reserve(points.size());
    for (const Point& point : points) {
        gdiPoints.push_back({point.x, point.y});
    }
    Polyline(dc, gdiPoints.data(), static_cast<int>(gdiPoints.size()));
}

void GdiCanvas::fillRect(Rect box) {
    const RECT area{box.left, box.top, box.right, box.bottom};
    FillRect(dc, &area, brush);
}

} // namespace presetedit::win32
