#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A container that shows a picture stretched over its area, or its back colour when it
// has none and a back colour is set, or nothing (the window shows through) when it has
// neither. The tab panels, the button strips and the banner area are picture boxes.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString &objectName, QWidget *parent = nullptr);

    // A null pixmap removes the picture.
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    void setBackColor(const QColor &color);
    QColor backColor() const { return m_backColor; }

signals:
    void pictureChanged();
    void mouseMoved(QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    QColor m_backColor;
};

// Makes the target show, as its own picture, the part of the source picture that lies
// behind it, so that it blends into its container. The target's position is read in its
// parent's coordinates, which is where the source picture is painted.
void PaintBackdrop(PictureBox *target, const QPixmap &source);

// Gives a tab's panel and button strip their accessible names ("Players", "Players
// buttons") and their places: the panel at panelLeft (twips) beside the tab buttons, the
// strip under it.
void placeTabParts(PictureBox *panel, PictureBox *strip, int panelLeft, const QString &tabName);
