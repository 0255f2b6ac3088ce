/*
 * Overlays the window's own colours on a given palette: roles set without a group apply to the
 * active, inactive and disabled groups alike, and then three disabled roles are set again so that
 * disabled captions and buttons read as greyed.
 */
#include "colors.h"

namespace Colors {

QPalette windowPalette(QPalette pal) {
    const QColor window(0x2c, 0x33, 0x2b);
    const QColor button(0x4b, 0x57, 0x3f);
    const QColor light(0xee, 0xee, 0xe4);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::WindowText, light);
    pal.setColor(QPalette::Button, button);
    pal.setColor(QPalette::ButtonText, light);
    // The bevel roles derive from the button colour, lighter for Light and Midlight and darker for
    // Mid and Dark, so the 3D edges match it.
    pal.setColor(QPalette::Light, button.lighter(150));
    pal.setColor(QPalette::Midlight, button.lighter(125));
    pal.setColor(QPalette::Mid, button.darker(130));
    pal.setColor(QPalette::Dark, button.darker(170));
    pal.setColor(QPalette::Shadow, QColor(0x10, 0x12, 0x10));
    pal.setColor(QPalette::Base, QColor(0xfb, 0xfb, 0xf6));
    pal.setColor(QPalette::AlternateBase, QColor(0xee, 0xf0, 0xe6));
    pal.setColor(QPalette::Text, QColor(0x10, 0x10, 0x10));
    pal.setColor(QPalette::Highlight, QColor(0x6b, 0x84, 0x3a));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xdc));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9c, 0xa3, 0x94));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9c, 0xa3, 0x94));
    pal.setColor(QPalette::Disabled, QPalette::Button, button.darker(115));
    return pal;
}

} // namespace Colors
