#include "qt/boardload/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace boardload::qt {

namespace {

// A board in deep blue with a white "Q" and a green arrow pointing into it: a loader for Q
// boards. Drawn rather than shipped, so that every size is sharp.
QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x3a, 0x6e));
    painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.18, s * 0.18);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(s * 0.72));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, -s * 0.06, s * 0.8, s), Qt::AlignCenter, QStringLiteral("Q"));

    QPainterPath arrow;
    arrow.moveTo(s * 0.70, s * 0.10);
    arrow.lineTo(s * 0.90, s * 0.10);
    arrow.lineTo(s * 0.90, s * 0.42);
    arrow.lineTo(s * 0.98, s * 0.42);
    arrow.lineTo(s * 0.80, s * 0.62);
    arrow.lineTo(s * 0.62, s * 0.42);
    arrow.lineTo(s * 0.70, s * 0.42);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4c, 0xc2, 0x5a));
    painter.drawPath(arrow);
    return pixmap;
}

} // namespace

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        icon.addPixmap(drawIcon(size));
    }
    return icon;
}

} // namespace boardload::qt
