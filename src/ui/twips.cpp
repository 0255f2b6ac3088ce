/*
 * Converts twips to pixels, rounding to the nearest pixel and using the primary screen's dpi
 * unless a dpi is given; the rectangle, size, place and move helpers all go through toPixels.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace Twips {

qreal screenDpi() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

int toPixels(int twips, qreal dpi) {
    // At 96 dpi, 1440 twips give 96 pixels and 15 twips give 1.
    return int(std::lround(twips * dpi / PerInch));
}

int toPixels(int twips) {
    return toPixels(twips, screenDpi());
}

int fromPixels(int pixels, qreal dpi) {
    return int(std::lround(pixels * PerInch / dpi));
}

int fromPixels(int pixels) {
    return fromPixels(pixels, screenDpi());
}

QRect rect(int left, int top, int width, int height, qreal dpi) {
    const int x = toPixels(left, dpi);
    const int y = toPixels(top, dpi);
    // At 96 dpi, a rectangle at left 100 with width 100 runs from x 7 to 13, which is width 6, and
    // a neighbour at left 200 also starts at 13.
    return QRect(x, y, toPixels(left + width, dpi) - x, toPixels(top + height, dpi) - y);
}

QRect rect(int left, int top, int width, int height) {
    return rect(left, top, width, height, screenDpi());
}

QSize size(int width, int height) {
    return QSize(toPixels(width), toPixels(height));
}

void place(QWidget *widget, int left, int top, int width, int height) {
    widget->setGeometry(rect(left, top, width, height));
}

void move(QWidget *widget, int left, int top) {
    widget->move(toPixels(left), toPixels(top));
}

} // namespace Twips
