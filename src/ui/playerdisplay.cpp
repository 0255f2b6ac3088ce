/*
 * Turns each status result into screen state. UpdatePlayerDisplay sets the title, roster grid, map
 * label and team counts, or hands an empty server to ShowEmptyServer, which puts the "No" /
 * "Players" notice on the banner instead. Both end by storing the status in the context and
 * closing its status cycle, which the query-start and end handlers open and close. m_currentTab
 * shapes the banner: keepOptionsBanner re-imposes the Options picture after steps that may replace
 * it, and hints reach the info line only while the Players tab shows.
 */
#include "playerdisplay.h"

#include "anilabel.h"
#include "banner.h"
#include "fonts.h"
#include "imagelist.h"
#include "picturebox.h"
#include "playercounts.h"
#include "playerstab.h"
#include "tabindex.h"

#include "server/servercontext.h"
#include "status/rostertablemodel.h"
#include "util/strutil.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

const QString PlayerDisplay::TitlePrefix = QStringLiteral("VARN Sentrel - ");

namespace {

const QString kNo = QStringLiteral("No");
const QString kPlayers = QStringLiteral("Players");

} // namespace

PlayerDisplay::PlayerDisplay(ServerContext &context, PlayersTab &players, PlayerCounts &counts,
                             Banner &banner, QObject *parent)
    : QObject(parent), m_context(context), m_players(players), m_counts(counts), m_banner(banner) {
    setObjectName(QStringLiteral("PlayerDisplay"));
    RosterTableModel *model = m_players.rosterModel();
    const ImageList *images = m_banner.images();
    model->setTeamDecorations(QIcon(images->image(ImageList::Axis)),
                              QIcon(images->image(ImageList::Allied)));
    model->setSortMarks(QIcon(images->image(ImageList::SortAscending)),
                        QIcon(images->image(ImageList::SortDescending)));
}

// Size follows name length. Up to 12 characters gives 8-point bold, 13 to 18 gives a 7-point plain
// face, and longer names get 6-point bold. "Berlin" (6) gets 8-point; a 20-character name gets
// 6-point.
QFont PlayerDisplay::mapLabelFont(const QString &mapName) {
    const qsizetype length = mapName.size();
    if (length <= 12)
        return Fonts::font(Fonts::SansSerif, 8, true);
    if (length <= 18)
        return Fonts::font(Fonts::PlainSans, 7, false);
    return Fonts::font(Fonts::Tahoma, 6, true);
}

void PlayerDisplay::UpdatePlayerDisplay(const StatusSnapshot &snapshot) {
    const ServerStatus &status = snapshot.status;
    m_context.setWindowTitle(TitlePrefix + status.HostName);
    if (status.NumPlayers == 0) {
        ShowEmptyServer(status);
        return;
    }

    // Nothing is painted before this returns to the event loop, so no intermediate
    // state shows; the grid repaints the rows that changed, not the whole grid.
    if (m_banner.lblMsg(1)->text() == kPlayers) {
        // The banner still has the empty-server layout, so the regular picture and the info line
        // come back before the roster fills.
        m_banner.setBackground(ImageList::Banner);
        m_banner.lblInfo()->show();
    }
    // Re-applied because the step above may have put the regular picture up while the Options tab
    // shows.
    keepOptionsBanner();
    m_players.rosterModel()->UpdateRosterGrid(snapshot.roster);
    m_players.AlignRosterGrid();
    // A refresh starts without a chosen row, as a grid filled anew does.
    if (QItemSelectionModel *selection = m_players.flexgridStats()->selectionModel();
        selection->hasSelection() || selection->currentIndex().isValid())
        selection->clear();

    showMap(status.MapName);
    m_counts.lblMap()->setFont(mapLabelFont(status.MapName));
    m_counts.lblAxis()->setText(QString::number(snapshot.AxisCount));
    // Allied is derived, not reported: 10 players with 4 on Axis shows 6, and the total reads
    // "10/32" for a maximum of 32.
    m_counts.lblAllied()->setText(QString::number(status.NumPlayers - snapshot.AxisCount));
    m_counts.lblTotPlayers()->setText(QString::number(status.NumPlayers) + QLatin1Char('/') +
                                      QString::number(status.MaxPlayers));
    m_context.setServerStatus(status);
    m_context.setStatusCycleOpen(false);

    // A notice still standing from an empty server is taken down once players are back.
    if (m_banner.lblMsg(1)->text() == kPlayers && m_banner.lblMsg(0)->text() == kNo) {
        m_banner.hideMessages();
        m_banner.lblInfo()->show();
    }
    // Called again because the banner steps just above may have shown the info line.
    keepOptionsBanner();
}

void PlayerDisplay::ShowEmptyServer(const ServerStatus &status) {
    showMap(status.MapName);
    m_counts.lblTotPlayers()->setText(QStringLiteral("0/") + QString::number(status.MaxPlayers));
    m_counts.lblAllied()->setText(QStringLiteral("0"));
    m_counts.lblAxis()->setText(QStringLiteral("0"));

    m_banner.lblMsg(0)->setText(kNo);
    m_banner.lblMsg(1)->setText(kPlayers);
    m_banner.setScheme(0);
    m_banner.lblInfo()->hide();
    // While the Options tab is up its own banner picture stays and the notice waits.
    if (!optionsTabUp()) {
        m_banner.setBackground(0);
        for (int i = 0; i < 2; ++i) {
            m_banner.lblMsg(i)->setAnimated(true);
            m_banner.lblMsg(i)->show();
        }
    }
    // An empty roster clears the grid of the last players.
    m_players.rosterModel()->FillRosterGrid({});
    m_context.setServerStatus(status);
    m_context.setStatusCycleOpen(false);
}

void PlayerDisplay::statusQueryStarted() {
    m_context.setStatusCycleOpen(true);
}

void PlayerDisplay::statusCycleEnded() {
    m_context.setStatusCycleOpen(false);
}

void PlayerDisplay::sessionStopped() {
    m_counts.clearCounts();
    showStopped();
}

QString PlayerDisplay::noReplyText(const QDateTime &time) {
    // For 14:05:09 this gives "No reply since 14:05:09"; no date is shown.
    return QStringLiteral("No reply since ") + time.toString(QStringLiteral("HH:mm:ss"));
}

void PlayerDisplay::showNoReplySince(const QDateTime &time) {
    const QString text = noReplyText(time);
    m_players.setRosterLive(false, text);
    setPlayersHint(text);
    // Only a visible empty-server notice is taken down. The Admin tab keeps the info line hidden.
    if (m_banner.lblMsg(0)->text() == kNo && m_banner.lblMsg(1)->text() == kPlayers &&
        !m_banner.lblMsg(0)->isHidden()) {
        m_banner.hideMessages();
        m_banner.setBackground(ImageList::Banner);
        if (m_currentTab != TabIndex::Admin)
            m_banner.lblInfo()->show();
        keepOptionsBanner();
    }
}

void PlayerDisplay::showLive() {
    // When the roster is already live nothing changes, so the hint line is not rewritten on every
    // reply.
    if (m_players.rosterLive())
        return;
    m_players.setRosterLive(true);
    setPlayersHint(PlayersTab::PlayersHint);
}

void PlayerDisplay::showStopped() {
    m_players.setRosterLive(false);
    setPlayersHint(PlayersTab::PlayersHint);
}

void PlayerDisplay::setPlayersHint(const QString &text) {
    // The other tabs have hints of their own; the Players tab takes its own when shown.
    if (m_currentTab == TabIndex::Players)
        m_banner.lblInfo()->setText(text);
}

void PlayerDisplay::showMap(const QString &mapName) {
    QLabel *label = m_counts.lblMap();
    // The hook fires only when it is set and the name is non-empty and differs, ignoring case,
    // from the label's current text. The label then shows the name's display form.
    if (!mapName.isEmpty() && label->text().compare(mapName, Qt::CaseInsensitive) != 0 &&
        m_markNextMap)
        m_markNextMap(mapName);
    label->setText(Str::MapDisplayName(mapName));
}

bool PlayerDisplay::optionsTabUp() const {
    return m_currentTab == TabIndex::Options;
}

void PlayerDisplay::keepOptionsBanner() {
    if (!optionsTabUp())
        return;
    m_banner.lblInfo()->hide();
    m_banner.setBackground(ImageList::BannerOptions);
}
