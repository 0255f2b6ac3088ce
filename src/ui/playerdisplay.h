#pragma once

#include "status/serverstatus.h"

#include <QDateTime>
#include <QFont>
#include <QObject>

#include <functional>

class Banner;
class PlayerCounts;
class PlayersTab;
class ServerContext;

// What a finished status cycle changes on screen: the title, the roster grid (filled,
// column 0 fitted, sorted), the map label, the team counts and the "No" / "Players"
// notice of an empty server. The server's values go into the context, whose signals
// tell the tabs that the cycle is over.
class PlayerDisplay : public QObject {
    Q_OBJECT
public:
    // Everything handed in must outlive the display.
    PlayerDisplay(ServerContext &context, PlayersTab &players, PlayerCounts &counts, Banner &banner,
                  QObject *parent = nullptr);

    // The roster and server values of one status cycle; addresses and console ids are
    // already attached.
    void UpdatePlayerDisplay(const StatusSnapshot &snapshot);
    // No players: the map, the counts "0", "0" and "0/max", the pulsing notice and an
    // empty grid.
    void ShowEmptyServer(const ServerStatus &status);

    // A status query went out: no console retrieval may start until the cycle ends.
    void statusQueryStarted();
    // The cycle ended without a roster; the buttons it disabled work again.
    void statusCycleEnded();
    // Stop: the counts go back to "0" and the roster stays on screen, greyed.
    void sessionStopped();

    // The tab shown: while the Options tab is up the banner keeps that tab's picture and
    // the help button, and the empty-server notice waits; the no-reply hint goes to the
    // hint line only while the Players tab shows.
    void setCurrentTab(int index) { m_currentTab = index; }

    // The server has not answered since the time given (or its console cannot be logged
    // in again): the roster is greyed and the Players tab's hint line says since when.
    // A "No" / "Players" notice goes, so that no part of the window looks live.
    void showNoReplySince(const QDateTime &time);
    // Replies are back: the roster and the hint line look as usual.
    void showLive();
    // Monitoring stopped: the roster stays on screen, greyed, under the usual hint.
    void showStopped();
    static QString noReplyText(const QDateTime &time);

    // MarkNextMap of the map list: called with the new map's name when the map has
    // changed, before the map label shows it.
    void setMarkNextMap(std::function<void(const QString &)> hook) {
        m_markNextMap = std::move(hook);
    }

    static const QString TitlePrefix;
    // The map label's font for a map name: the longer the name, the smaller the type.
    static QFont mapLabelFont(const QString &mapName);

private:
    void showMap(const QString &mapName);
    void keepOptionsBanner();
    void setPlayersHint(const QString &text);

    ServerContext &m_context;
    PlayersTab &m_players;
    PlayerCounts &m_counts;
    Banner &m_banner;
    bool optionsTabUp() const;

    int m_currentTab = 0;
    std::function<void(const QString &)> m_markNextMap;
};
