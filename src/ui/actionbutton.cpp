/*
 * Paints an optional highlight frame over a normal push button and swaps the caption colour while
 * the mouse is over it. applyTextColor saves the palette's caption colours when the hover colour
 * goes on and puts them back when it comes off, so enter and leave events can arrive in any order.
 */
#include "actionbutton.h"

#include <QMouseEvent>
#include <QPainter>

ActionButton::ActionButton(const QString &objectName, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent) {
    setObjectName(objectName);
    setFocusPolicy(Qt::TabFocus);
}

void ActionButton::setHighlighted(bool on) {
    // An unchanged state skips the repaint.
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

void ActionButton::setHoverTextColor(const QColor &color) {
    m_hoverTextColor = color;
    applyTextColor();
}

void ActionButton::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    if (!m_highlighted)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xf0, 0xc0, 0x40), 2));
    p.setBrush(Qt::NoBrush);
    // A 2 px pen on a rectangle inset by 2 px keeps the frame inside the button's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 2, 2);
}

void ActionButton::mousePressEvent(QMouseEvent *event) {
    // Emitted for every mouse button, before the base class handles the press.
    emit mouseDown(event->button());
    QPushButton::mousePressEvent(event);
}

void ActionButton::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    applyTextColor();
    QPushButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent *event) {
    m_hovered = false;
    applyTextColor();
    QPushButton::leaveEvent(event);
}

void ActionButton::applyTextColor() {
    const bool hover = m_hovered && m_hoverTextColor.isValid();
    // Not hovering and nothing applied: the palette is left alone.
    if (!hover && !m_hoverApplied)
        return;
    // Only the enabled look changes: a disabled button keeps its greyed caption.
    QPalette pal = palette();
    // Saved only on the first switch to hover, so a second enter cannot save the hover colour as
    // the original.
    if (hover && !m_hoverApplied) {
        m_activeTextColor = pal.color(QPalette::Active, QPalette::ButtonText);
        m_inactiveTextColor = pal.color(QPalette::Inactive, QPalette::ButtonText);
    }
    pal.setColor(QPalette::Active, QPalette::ButtonText,
                 hover ? m_hoverTextColor : m_activeTextColor);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText,
                 hover ? m_hoverTextColor : m_inactiveTextColor);
    setPalette(pal);
    m_hoverApplied = hover;
}
