#pragma once

#include <QColor>
#include <QLabel>
#include <QTimer>

// A label whose text pulses between its fore colour and its back colour while its
// animation is switched on and it is visible. Switched off, the text shows in the fore
// colour. The pulse steps on a slow timer, so it costs next to nothing.
class AniLabel : public QLabel {
    Q_OBJECT
public:
    explicit AniLabel(const QString &objectName, QWidget *parent = nullptr);

    void setForeColor(const QColor &color);
    QColor foreColor() const { return m_fore; }
    void setBackColor(const QColor &color);
    QColor backColor() const { return m_back; }

    void setAnimated(bool on);
    bool isAnimated() const { return m_animated; }
    // True while the pulse is actually running (switched on and visible).
    bool isPulsing() const { return m_timer.isActive(); }
    // The colour the text shows at this moment.
    QColor currentTextColor() const;

    static constexpr int StepMs = 90;
    static constexpr int StepsPerPulse = 14;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step();
    void updatePulse();
    void applyColor();

    QColor m_fore;
    QColor m_back;
    bool m_animated = false;
    int m_phase = 0;
    QTimer m_timer;
};
