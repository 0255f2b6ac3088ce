#pragma once

#include <QColor>
#include <QPushButton>

// The window's command and tab buttons. Besides enabled and pressed (checkable buttons
// in exclusive groups for the tabs and the settings pages) a button can be highlighted,
// and it can show its caption in a hover colour while the mouse is over it.
class ActionButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted)
public:
    ActionButton(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }

    // An invalid colour (the default) keeps the caption's colour under the mouse.
    void setHoverTextColor(const QColor &color);
    QColor hoverTextColor() const { return m_hoverTextColor; }

signals:
    void mouseDown(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyTextColor();

    bool m_highlighted = false;
    bool m_hovered = false;
    bool m_hoverApplied = false;
    QColor m_hoverTextColor;
    QColor m_activeTextColor;
    QColor m_inactiveTextColor;
};
