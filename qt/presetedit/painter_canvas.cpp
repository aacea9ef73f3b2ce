#include "qt/presetedit/painter_canvas.h"

#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <vector>

namespace presetedit {

namespace {

// The box a figure fills: right and bottom lie just outside it.
QRect outline(Rect box) {
    return {box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1};
}

QPoint toQt(Point point) {
    return {point.x, point.y};
}

} // namespace

PainterCanvas::PainterCanvas(const QWidget& palette, std::function<void(const QRect&)> drawn)
    : paletteSource(palette), onDrawn(std::move(drawn)), pixmap(1, 1) {}

void PainterCanvas::resetSurface(const QSize& size, qreal devicePixelRatio) {
    pixmap = QPixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
}

QColor PainterCanvas::resolve(Color color) const {
    if (const auto* rgb = std::get_if<Rgb>(&color)) {
        return {rgb->red, rgb->green, rgb->blue};
    }
    const QPalette& palette = paletteSource.palette();
    switch (std::get<ColorRole>(color)) {
    case ColorRole::Face:
        return palette.color(QPalette::Active, QPalette::Button);
    case ColorRole::Highlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case ColorRole::Shadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case ColorRole::Caption:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case ColorRole::Parent:
        return Qt::transparent;
    }
    return Qt::black;
}

void PainterCanvas::draw(const QRect& bounds, const std::function<void(QPainter&)>& figure,
                         QPainter::CompositionMode mode) {
    {
        QPainter painter(&pixmap);
        painter.setCompositionMode(mode);
        // Aliased on purpose: erasing redraws a line in the face colour, which only covers every
        // pixel of the old one when no edge pixels are blended.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(resolve(penColor));
        pen.setWidth(penWidth);
        painter.setPen(pen);
        painter.setBrush(brushStyle == BrushStyle::Solid ? QBrush(resolve(brushColor))
                                                         : QBrush(Qt::NoBrush));
        figure(painter);
    }
    onDrawn(bounds.adjusted(-penWidth, -penWidth, penWidth, penWidth));
}

void PainterCanvas::ellipse(Rect box) {
    draw(outline(box), [box](QPainter& painter) { painter.drawEllipse(outline(box)); });
}

void PainterCanvas::arc(Rect box, Point from, Point to) {
    const ArcSweep sweep = arcSweep(box, from, to);
    draw(outline(box), [box, sweep](QPainter& painter) {
        // The ellipse itself, cut to the wedge between the two rays: drawArc places its pixels
        // apart from drawEllipse's, and a half rim drawn over the full one would leave specks.
        const QPointF centre((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
        const qreal reach = box.right - box.left + box.bottom - box.top;
        QPainterPath wedge(centre);
        wedge.arcTo(QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach),
                    sweep.startDegrees, sweep.spanDegrees);
        wedge.closeSubpath();
        painter.setClipPath(wedge);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(outline(box));
    });
}

void PainterCanvas::line(Point from, Point to) {
    draw(QRect(toQt(from), toQt(to)).normalized(),
         [from, to](QPainter& painter) { painter.drawLine(toQt(from), toQt(to)); });
}

void PainterCanvas::polyline(std::span<const Point> points) {
    std::vector<QPoint> qtPoints;
    QRect bounds;
    for (const Point& point : points) {
        qtPoints.push_back(toQt(point));
        bounds |= QRect(toQt(point), QSize(1, 1));
    }
    draw(bounds, [&qtPoints](QPainter& painter) {
        painter.drawPolyline(qtPoints.data(), static_cast<int>(qtPoints.size()));
    });
}

void PainterCanvas::fillRect(Rect box) {
    const QRect area(box.left, box.top, box.right - box.left, box.bottom - box.top);
    const QColor color = resolve(brushColor);
    // Replaces what was there, so that filling with the parent's colour clears.
    draw(
        area, [area, color](QPainter& painter) { painter.fillRect(area, color); },
        QPainter::CompositionMode_Source);
}

} // namespace presetedit
