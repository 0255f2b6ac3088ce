/*
 * Drives a label whose text colour pulses between a fore and a back colour. The colour setters
 * store a colour and repaint through applyColor. setAnimated resets the phase, and showing, hiding
 * and setAnimated all go through updatePulse, which runs the timer only while the label is
 * animated and visible. Each timer tick advances the phase and reapplies the palette.
 */
#include "anilabel.h"

#include <cmath>

AniLabel::AniLabel(const QString &objectName, QWidget *parent) : QLabel(parent) {
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
    m_timer.setInterval(StepMs);
    connect(&m_timer, &QTimer::timeout, this, &AniLabel::step);
}

void AniLabel::setForeColor(const QColor &color) {
    m_fore = color;
    applyColor();
}

void AniLabel::setBackColor(const QColor &color) {
    m_back = color;
    applyColor();
}

void AniLabel::setAnimated(bool on) {
    m_animated = on;
    m_phase = 0;
    updatePulse();
    applyColor();
}

QColor AniLabel::currentTextColor() const {
    if (!m_animated || !m_back.isValid() || !m_fore.isValid())
        return m_fore;
    // Half a cosine per pulse: fore colour, back colour, fore colour again.
    const double t = (1.0 - std::cos(2.0 * M_PI * m_phase / StepsPerPulse)) / 2.0;
    // With StepsPerPulse 14, phase 0 gives t = 0 (fore colour) and phase 7 gives t = (1 - cos π)/2
    // = 1 (back colour). Because t stays within 0..1, the rounded channels stay within 0..255.
    // Alpha is not mixed, so the result is opaque.
    auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(m_fore.red(), m_back.red()), mix(m_fore.green(), m_back.green()),
                  mix(m_fore.blue(), m_back.blue()));
}

void AniLabel::showEvent(QShowEvent *event) {
    QLabel::showEvent(event);
    updatePulse();
}

void AniLabel::hideEvent(QHideEvent *event) {
    QLabel::hideEvent(event);
    updatePulse();
}

void AniLabel::step() {
    m_phase = (m_phase + 1) % StepsPerPulse;
    applyColor();
}

void AniLabel::updatePulse() {
    const bool run = m_animated && isVisible();
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

void AniLabel::applyColor() {
    const QColor color = currentTextColor();
    // An unset fore colour leaves the palette untouched.
    if (!color.isValid())
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}
