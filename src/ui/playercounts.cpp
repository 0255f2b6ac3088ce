/*
 * Builds the player-count area as a translucent box on the window. It holds three caption and
 * value rows plus a centred map label, and keeps pointers to the value labels so that callers can
 * set them. clearCounts resets only the three counts.
 */
#include "playercounts.h"

#include "fonts.h"
#include "layout.h"
#include "picturebox.h"
#include "twips.h"
#include "widgets.h"

#include <QLabel>

PlayerCounts::PlayerCounts(QWidget *window)
    : QObject(window), m_area(new PictureBox(QStringLiteral("pctLabels"), window)) {
    setObjectName(QStringLiteral("PlayerCounts"));
    m_area->setAccessibleName(QStringLiteral("Player counts"));
    // Alpha 70 of 255 gives a dimmed, see-through black, which the box paints because it has no
    // picture.
    m_area->setBackColor(QColor(0, 0, 0, 70));
    Twips::place(m_area, Layout::ColumnLeft - 30, Layout::CountsTop, Layout::ColumnWidth + 60,
                 Layout::CountsHeight);
    const int width = Layout::ColumnWidth + 60;
    // Each row puts its caption at 90 with width 700 and its right-aligned value from 700 to width
    // − 90, so both ends keep the same 90 margin. The rows sit 280 apart (90, 370, 650).
    auto counter = [this, width](const QString &captionName, const QString &caption,
                                 const QString &valueName, int top) {
        Widgets::label(m_area, captionName, caption, 90, top, 700);
        QLabel *value =
            Widgets::label(m_area, valueName, QStringLiteral("0"), 700, top, width - 790);
        // The description is the caption without its colon: "Axis:" gives "Axis".
        value->setAccessibleDescription(caption.chopped(1));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFont(Fonts::font(Fonts::SansSerif, 8, true));
        return value;
    };
    m_lblAxis =
        counter(QStringLiteral("label1_16"), QStringLiteral("Axis:"), QStringLiteral("lblAxis"), 90);
    m_lblAllied = counter(QStringLiteral("label1_17"), QStringLiteral("Allied:"),
                          QStringLiteral("lblAllied"), 370);
    m_lblTotPlayers = counter(QStringLiteral("label1_20"), QStringLiteral("Total:"),
                              QStringLiteral("lblTotPlayers"), 650);
    QLabel *mapCaption =
        Widgets::label(m_area, QStringLiteral("label1_21"), QStringLiteral("Map"), 0, 980, width);
    mapCaption->setAlignment(Qt::AlignCenter);
    // Inset by 30 on each side of the area's width, with height 300.
    m_lblMap =
        Widgets::label(m_area, QStringLiteral("lblMap"), QString(), 30, 1220, width - 60, 300);
    m_lblMap->setAccessibleDescription(QStringLiteral("Map"));
    m_lblMap->setAlignment(Qt::AlignCenter);
    m_lblMap->setFont(Fonts::font(Fonts::SansSerif, 8, true));
    // The map name comes from the server; a label would read markup in it as rich text.
    m_lblMap->setTextFormat(Qt::PlainText);
}

void PlayerCounts::clearCounts() {
    for (QLabel *count : {m_lblAxis, m_lblAllied, m_lblTotPlayers})
        count->setText(QStringLiteral("0"));
}
