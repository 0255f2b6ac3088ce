#pragma once

#include <QPixmap>
#include <QSize>

// The program's own pictures, drawn with QPainter when the window is built so that they
// are sharp at any scale: the team icons, the sort marks, the banner backgrounds, the
// window's background, the donation badge and the window icon.
namespace Artwork {

QPixmap alliedIcon(qreal dpr);
QPixmap axisIcon(qreal dpr);
// A small triangle pointing down (descending) or up (ascending).
QPixmap sortMark(bool descending, qreal dpr);
// The banner area's background; the Options variant is tinted apart from the normal one.
QPixmap bannerBackground(QSize size, bool optionsVariant, qreal dpr);
QPixmap windowBackground(QSize size, qreal dpr);
QPixmap donationBadge(qreal dpr);
QPixmap windowIcon(int size);

} // namespace Artwork
