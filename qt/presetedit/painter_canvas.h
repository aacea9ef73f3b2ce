#pragma once
// The knob's Canvas over a pixmap that stands for the control's surface: figures drawn at any
// time land on it at once and the widget shows it, so a position change redraws the indicator
// alone. Colour roles come from the widget's palette; the parent's colour is no colour at all
// but transparency, so the parent's own painting shows through.

#include "presetedit/canvas.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <functional>

class QWidget;

namespace presetedit {

class PainterCanvas final : public Canvas {
public:
    // palette: the widget whose palette resolves colour roles. drawn: told the area of every
    // figure, so that the widget can show it.
    PainterCanvas(const QWidget& palette, std::function<void(const QRect&)> drawn);

    const QPixmap& surface() const { return pixmap; }
    // A new, blank surface of the given size through which the parent shows.
    void resetSurface(const QSize& size, qreal devicePixelRatio);

    QColor resolve(Color color) const;

    void setPenColor(Color color) override { penColor = color; }
    void setPenWidth(int width) override { penWidth = width; }
    void setBrushColor(Color color) override { brushColor = color; }
    void setBrushStyle(BrushStyle style) override { brushStyle = style; }
    void ellipse(Rect box) override;
    void arc(Rect box, Point from, Point to) override;
    void line(Point from, Point to) override;
    void polyline(std::span<const Point> points) override;
    void fillRect(Rect box) override;

private:
    void draw(const QRect& bounds, const std::function<void(QPainter&)>& figure,
              QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

    const QWidget& paletteSource;
    std::function<void(const QRect&)> onDrawn;
    QPixmap pixmap;
    Color penColor = Black;
    int penWidth = 1;
    Color brushColor = Rgb{255, 255, 255};
    BrushStyle brushStyle = BrushStyle::Solid;
};

} // namespace presetedit
