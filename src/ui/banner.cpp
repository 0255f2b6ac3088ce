/*
 * Drives the banner area: the constructor builds two pulsing message lines and a hint label inside
 * the picture area, and the status and countdown methods switch between showing the lines and
 * showing the hint over a background image. Every banner or countdown start increments m_latest. A
 * status banner keeps the value it took and, after its wait on the clock, returns the area to idle
 * only if no later start has changed it. Presses on either line pass through eventFilter and come
 * out as messageClicked.
 */
#include "banner.h"

#include "anilabel.h"
#include "colors.h"
#include "fonts.h"
#include "imagelist.h"
#include "layout.h"
#include "picturebox.h"
#include "twips.h"
#include "util/clock.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {

// Inset in twips on the left and on the right of every line, so each line is BannerWidth minus 240
// wide.
constexpr int Margin = 120;

} // namespace

Banner::Banner(PictureBox *area, const ImageList *images, Clock *clock, QObject *parent)
    : QObject(parent), m_area(area), m_images(images), m_clock(clock) {
    setObjectName(QStringLiteral("banner"));
    const int width = Layout::BannerWidth - 2 * Margin;
    m_lines[0] = new AniLabel(QStringLiteral("lblMsg_0"), area);
    m_lines[0]->setFont(Fonts::font(Fonts::SansSerif, 12, true));
    m_lines[0]->setAccessibleDescription(QStringLiteral("Status message"));
    Twips::place(m_lines[0], Margin, 200, width, 560);
    m_lines[1] = new AniLabel(QStringLiteral("lblMsg_1"), area);
    m_lines[1]->setFont(Fonts::font(Fonts::SansSerif, 8, true));
    m_lines[1]->setAccessibleDescription(QStringLiteral("Status detail"));
    Twips::place(m_lines[1], Margin, 800, width, 420);
    // The lines start hidden in the success colours; the filter installed on each is what turns a
    // press on it into messageClicked.
    for (AniLabel *line : m_lines) {
        line->setForeColor(colorFromBgr(SuccessFore));
        line->setBackColor(colorFromBgr(SuccessBack));
        line->hide();
        line->installEventFilter(this);
    }
    // The hint's band (560 to 1040) overlaps both message lines; it is shown only while they are
    // hidden.
    m_info = new QLabel(area);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setAccessibleDescription(QStringLiteral("Hint"));
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    m_info->setFont(Fonts::font(Fonts::SansSerif, 8, true));
    Twips::place(m_info, Margin, 560, width, 480);
}

AniLabel *Banner::lblMsg(int index) const {
    return (index == 0 || index == 1) ? m_lines[index] : nullptr;
}

QCoro::Task<> Banner::ShowStatusMessage(QString lineOne, QString lineTwo, int errorFlag,
                                        int seconds) {
    QPointer<Banner> self(this);
    // The ticket orders overlapping banners: banner A takes 1, banner B started during A's wait
    // takes 2, so when A wakes m_latest is 2 and A leaves B on screen; only B's end goes idle.
    const quint64 ticket = ++m_latest;
    setBackground(0);
    m_info->hide();
    m_lines[0]->setText(lineOne);
    m_lines[1]->setText(lineTwo);
    m_lines[1]->setFont(lineTwoFont(m_lines[1]->font(), lineTwo));
    setScheme(errorFlag);
    for (AniLabel *line : m_lines)
        line->setAnimated(true);
    for (AniLabel *line : m_lines)
        line->show();

    co_await WaitSeconds(m_clock, seconds);

    if (!self || self->m_latest != ticket)
        co_return;
    self->showIdle();
}

void Banner::startCountdown(const QString &lineOne, const QString &lineTwo, bool visible) {
    // The counter moves without a ticket being kept, so a status banner still waiting finds itself
    // outdated and leaves the countdown up; only endCountdown takes it down.
    ++m_latest;
    setBackground(0);
    m_info->hide();
    m_lines[0]->setText(lineOne);
    m_lines[1]->setText(lineTwo);
    m_lines[1]->setFont(lineTwoFont(m_lines[1]->font(), lineTwo));
    for (AniLabel *line : m_lines)
        line->setAnimated(true);
    // When visible is false the lines keep whatever visibility they had, though their texts and
    // pulsing are still updated.
    if (visible) {
        for (AniLabel *line : m_lines)
            line->show();
    }
}

void Banner::setCountdownLine(const QString &lineOne) {
    m_lines[0]->setText(lineOne);
}

void Banner::endCountdown(int imageIndex) {
    hideMessages();
    m_info->show();
    setBackground(imageIndex);
}

bool Banner::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_lines[0] || watched == m_lines[1]))
        emit messageClicked();
    return QObject::eventFilter(watched, event);
}

void Banner::showIdle() {
    for (AniLabel *line : m_lines)
        line->hide();
    for (AniLabel *line : m_lines)
        line->setAnimated(false);
    m_info->show();
    // Line two goes back to its design font, undoing the small serif font that a long text chose.
    m_lines[1]->setFont(lineTwoDesignFont(m_lines[1]->font()));
    setBackground(ImageList::Banner);
}

void Banner::setScheme(int errorFlag) {
    const QColor fore = colorFromBgr(errorFlag == 0 ? SuccessFore : ErrorFore);
    const QColor back = colorFromBgr(errorFlag == 0 ? SuccessBack : ErrorBack);
    for (AniLabel *line : m_lines) {
        line->setForeColor(fore);
        line->setBackColor(back);
    }
}

void Banner::hideMessages() {
    for (AniLabel *line : m_lines)
        line->setAnimated(false);
    for (AniLabel *line : m_lines)
        line->hide();
}

void Banner::setBackground(int imageIndex) {
    m_area->setPicture(m_images->image(imageIndex));
}

// Index 0 asks whether no picture is shown; other indexes compare cache keys, which match only
// when the shown pixmap shares its data with the list's image.
bool Banner::hasBackground(int imageIndex) const {
    const QPixmap shown = m_area->picture();
    if (imageIndex == 0)
        return shown.isNull();
    return !shown.isNull() && shown.cacheKey() == m_images->image(imageIndex).cacheKey();
}

QFont Banner::lineTwoFont(const QFont &current, const QString &text) {
    // With ShortLineLength 12, a 12-character text keeps the 8-point sans font and a 13-character
    // one gets the 6-point serif font.
    if (text.size() <= ShortLineLength)
        return lineTwoDesignFont(current);
    QFont font = current;
    font.setFamily(Fonts::Serif);
    font.setPointSize(6);
    return font;
}

QFont Banner::lineTwoDesignFont(const QFont &current) {
    QFont font = current;
    font.setFamily(Fonts::SansSerif);
    font.setPointSize(8);
    return font;
}
