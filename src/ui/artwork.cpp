/*
 * Paints the program's pictures with QPainter into transparent pixmaps whose bitmap is the logical
 * size times the device pixel ratio, so drawing code works in logical units while the result stays
 * sharp. Shared helpers supply the blank canvas, a five-pointed star path and a diagonal hatch.
 * The icons, banners, backgrounds and badge layer gradients, hatch and stars on top of these.
 * windowIcon alone takes a pixel size and sets no ratio.
 */
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// QSize times qreal rounds each side, and setting the ratio afterwards makes painter coordinates
// logical. For example, 16x16 at ratio 1.5 gives a 24x24 bitmap that is drawn to as 16x16.
QPixmap canvas(QSize size, qreal dpr) {
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPainterPath starPath(QPointF centre, qreal outer, qreal inner) {
    QPainterPath path;
    // Ten vertices alternate between the outer and inner radius, π/5 (36 degrees) apart. They
    // start at -π/2, so the first outer point is straight up.
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Faint diagonal lines over a gradient: the texture shared by the window and the banner.
void hatch(QPainter &p, const QRectF &area, const QColor &line, qreal spacing) {
    p.save();
    p.setClipRect(area);
    p.setPen(QPen(line, 1));
    // Each line runs from (left+d, top) down-left to (left+d-height, bottom). d goes up to
    // width+height so that lines starting right of the area still sweep its lower-right corner,
    // and the clip trims the overhang.
    const qreal span = area.width() + area.height();
    for (qreal d = 0; d < span; d += spacing)
        p.drawLine(QPointF(area.left() + d, area.top()),
                   QPointF(area.left() + d - area.height(), area.bottom()));
    p.restore();
}

} // namespace

namespace Artwork {

QPixmap alliedIcon(qreal dpr) {
    QPixmap pixmap = canvas(QSize(16, 16), dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1d, 0x2b, 0x4f), 1));
    p.setBrush(QColor(0x2f, 0x5d, 0xa8));
    // The 0.5 offset puts the 1-pixel outline exactly on whole pixels, so it is not smeared across
    // two rows.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(starPath(QPointF(8, 8.4), 6.2, 2.5));
    return pixmap;
}

QPixmap axisIcon(qreal dpr) {
    QPixmap pixmap = canvas(QSize(16, 16), dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x4a, 0x1a, 0x14), 1));
    p.setBrush(QColor(0xa8, 0x3a, 0x2c));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    // A plain cross with a light border.
    QPainterPath cross;
    cross.addRect(QRectF(6, 2.5, 4, 11));
    cross.addRect(QRectF(2.5, 6, 11, 4));
    // Winding fill plus simplified() merges the two overlapping rectangles into one outline. The
    // border is then stroked around the cross and not across its middle.
    cross.setFillRule(Qt::WindingFill);
    p.setPen(QPen(QColor(0xf2, 0xee, 0xe6), 1.4));
    p.setBrush(QColor(0x18, 0x18, 0x18));
    p.drawPath(cross.simplified());
    return pixmap;
}

QPixmap sortMark(bool descending, qreal dpr) {
    QPixmap pixmap = canvas(QSize(10, 10), dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF triangle;
    if (descending)
        triangle << QPointF(1, 2.5) << QPointF(9, 2.5) << QPointF(5, 8);
    else
        triangle << QPointF(1, 8) << QPointF(9, 8) << QPointF(5, 2.5);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 0.8));
    p.setBrush(QColor(0xe0, 0x9a, 0x1c));
    p.drawPolygon(triangle);
    return pixmap;
}

QPixmap bannerBackground(QSize size, bool optionsVariant, qreal dpr) {
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    if (optionsVariant) {
        gradient.setColorAt(0, QColor(0x27, 0x33, 0x22));
        gradient.setColorAt(1, QColor(0x12, 0x18, 0x10));
    } else {
        gradient.setColorAt(0, QColor(0x22, 0x2d, 0x3b));
        gradient.setColorAt(1, QColor(0x0e, 0x14, 0x1c));
    }
    p.fillRect(area, gradient);
    hatch(p, area, QColor(255, 255, 255, 10), 6);
    // A faint star on the left as the banner's emblem.
    const qreal r = size.height() * 0.32;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, optionsVariant ? 22 : 18));
    p.drawPath(starPath(QPointF(r * 1.5, size.height() / 2.0), r, r * 0.4));
    p.setPen(QPen(QColor(0x8a, 0x9a, 0x6a, 120), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1-pixel frame inside the pixmap.
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    return pixmap;
}

QPixmap windowBackground(QSize size, qreal dpr) {
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(0x3b, 0x44, 0x36));
    gradient.setColorAt(0.55, QColor(0x2c, 0x33, 0x2b));
    gradient.setColorAt(1, QColor(0x1f, 0x24, 0x20));
    p.fillRect(area, gradient);
    hatch(p, area, QColor(255, 255, 255, 7), 5);
    // The glow is centred 60% across and 25% down, with a radius of 0.8 of the width. It fades to
    // full transparency, so it lightens the upper right only slightly.
    QRadialGradient glow(QPointF(size.width() * 0.6, size.height() * 0.25), size.width() * 0.8);
    glow.setColorAt(0, QColor(255, 255, 230, 18));
    glow.setColorAt(1, QColor(255, 255, 230, 0));
    p.fillRect(area, glow);
    return pixmap;
}

QPixmap donationBadge(qreal dpr) {
    const QSize size(56, 18);
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel border of the 56x18 badge from being clipped at the
    // edges.
    const QRectF area(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(0xf6, 0xd3, 0x65));
    gradient.setColorAt(1, QColor(0xd8, 0x9b, 0x1d));
    p.setPen(QPen(QColor(0x7a, 0x55, 0x0c), 1));
    p.setBrush(gradient);
    p.drawRoundedRect(area, 8, 8);
    QFont font(QStringLiteral("MS Sans Serif"), 7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x2a, 0x1c, 0x02));
    p.drawText(area, Qt::AlignCenter, QStringLiteral("Donate"));
    return pixmap;
}

QPixmap windowIcon(int size) {
    // Here size is in device pixels and no ratio is set, so every coordinate is scaled by s. The
    // stroke width s/24 gives 1 pixel at size 24.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath shield;
    // The shield has its apex at top centre and straight shoulders down to 18%, then two mirrored
    // cubics that meet at a point 96% down.
    shield.moveTo(s * 0.5, s * 0.04);
    shield.lineTo(s * 0.92, s * 0.18);
    shield.cubicTo(s * 0.92, s * 0.62, s * 0.72, s * 0.84, s * 0.5, s * 0.96);
    shield.cubicTo(s * 0.28, s * 0.84, s * 0.08, s * 0.62, s * 0.08, s * 0.18);
    shield.closeSubpath();
    p.setPen(QPen(QColor(0x1b, 0x22, 0x18), s / 24));
    p.setBrush(QColor(0x55, 0x66, 0x3c));
    p.drawPath(shield);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xd4, 0x6a));
    p.drawPath(starPath(QPointF(s * 0.5, s * 0.46), s * 0.27, s * 0.11));
    return pixmap;
}

} // namespace Artwork
