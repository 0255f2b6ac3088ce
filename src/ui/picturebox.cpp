/*
 * Implements the picture box: setting a picture or a back colour schedules a repaint, and
 * paintEvent stretches the picture over the whole widget or else fills it with a valid back
 * colour. Mouse moves are passed on as signals in widget coordinates. PaintBackdrop cuts a
 * parent's picture to fit a child, and placeTabParts names and positions a tab's two boxes.
 */
#include "picturebox.h"

#include "ui/layout.h"
#include "ui/twips.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(const QString &objectName, QWidget *parent) : QWidget(parent) {
    setObjectName(objectName);
}

void PictureBox::setPicture(const QPixmap &picture) {
    // The same picture again (a refresh that keeps the banner) paints nothing anew.
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
    emit pictureChanged();
}

void PictureBox::setBackColor(const QColor &color) {
    m_backColor = color;
    update();
}

void PictureBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!m_picture.isNull())
        p.drawPixmap(rect(), m_picture);
    else if (m_backColor.isValid())
        p.fillRect(rect(), m_backColor);
}

void PictureBox::mouseMoveEvent(QMouseEvent *event) {
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void PaintBackdrop(PictureBox *target, const QPixmap &source) {
    const bool wasHidden = target->isHidden();
    target->hide();
    // The region is scaled into the source's device pixels. With ratio 2, a target at (10, 20)
    // sized 100×50 copies (20, 40) sized 200×100, and the piece gets the ratio back so it paints
    // at 100×50.
    const qreal dpr = source.devicePixelRatio();
    const QRect area = target->geometry();
    const QRect region(QPointF(area.topLeft() * dpr).toPoint(), QSizeF(area.size() * dpr).toSize());
    QPixmap piece = source.copy(region);
    piece.setDevicePixelRatio(dpr);
    target->setPicture(piece);
    // Visibility is restored to what it was on entry.
    if (!wasHidden)
        target->show();
}

void placeTabParts(PictureBox *panel, PictureBox *strip, int panelLeft, const QString &tabName) {
    panel->setAccessibleName(tabName);
    strip->setAccessibleName(tabName + QStringLiteral(" buttons"));
    Twips::place(panel, panelLeft, Layout::PanelTop, Layout::PanelWidth, Layout::PanelHeight);
    Twips::place(strip, Layout::StripLeft, Layout::StripTop, Layout::StripWidth,
                 Layout::StripHeight);
}
