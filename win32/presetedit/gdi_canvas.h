#pragma once
// The knob's Canvas on a window's own device context: GDI's pens, brushes and figures, the
// colour roles from the system's colours. The context keeps the pen and brush between calls,
// inside and outside a paint cycle, as the knob expects.

#include "presetedit/canvas.h"

#include <windows.h>

namespace presetedit::win32 {

class GdiCanvas final : public Canvas {
public:
    // dc: a device context that lives as long as the canvas (a CS_OWNDC window's).
    explicit GdiCanvas(HDC dc);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void setPenColor(Color color) override;
    void setPenWidth(int width) override;
    void setBrushColor(Color color) override;
    void setBrushStyle(BrushStyle style) override;

    void ellipse(Rect box) override;
    void arc(Rect box, Point from, Point to) override;
    void line(Point from, Point to) override;
    void polyline(std::span<const Point> points) override;
    void fillRect(Rect box) override;

    static COLORREF resolve(Color color);

private:
    void selectPen();
    void selectBrush();

    HDC dc;
    HGDIOBJ firstPen;
    HGDIOBJ firstBrush;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    Color penColor = Black;
    int penWidth = 1;
    Color brushColor = ColorRole::Face;
    BrushStyle brushStyle = BrushStyle::Solid;
};

} // namespace presetedit::win32
