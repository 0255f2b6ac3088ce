#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Sizes and positions of the window are designed in twips (1/1440 inch): 15 twips make a
// pixel at 96 dpi. Every twips figure becomes pixels here, scaled with the screen's
// logical dpi so that the layout grows with the fonts it holds.
namespace Twips {

constexpr int PerInch = 1440;

// The primary screen's logical dpi; 96 when there is no screen.
qreal screenDpi();

int toPixels(int twips, qreal dpi);
int toPixels(int twips);
int fromPixels(int pixels, qreal dpi);
int fromPixels(int pixels);

// Each edge is rounded on its own, so that neighbouring rectangles designed edge to edge
// still meet after rounding.
QRect rect(int left, int top, int width, int height, qreal dpi);
QRect rect(int left, int top, int width, int height);
QSize size(int width, int height);

// Moves and sizes a widget in its parent, in twips.
void place(QWidget *widget, int left, int top, int width, int height);
void move(QWidget *widget, int left, int top);

} // namespace Twips
