#pragma once

#include <QColor>
#include <QPalette>

// Colours of the design are written as stored 24-bit values in Windows order 0xBBGGRR.
inline QColor colorFromBgr(quint32 bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline quint32 bgrFromColor(const QColor &color) {
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

namespace Colors {
// The window's own colours on top of the given palette: olive buttons on a dark green
// window, light text, and greyed captions for what is disabled.
QPalette windowPalette(QPalette base);
} // namespace Colors
