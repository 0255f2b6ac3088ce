#pragma once

#include "server/servercontext.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class Banner;
class PlayerDisplay;
class PlayersTab;
class QTimer;
class StatusQuery;
struct StatusSnapshot;

Q_DECLARE_LOGGING_CATEGORY(lcMonitor)

// The monitoring session: "Start" connects and logs in to the server's remote console
// with the current profile's settings and starts the refresh timer and the status
// queries; "Stop" tears all of it down again; "ReLogin" renews the console session and
// "Refresh" asks for the roster at once. The session owns the status query WSCK and the
// refresh timer tmrRefresh, and hands finished cycles to the player display.
//
// It drives the context's session state; the tabs enable their controls from it.
class MonitorSession : public QObject {
    Q_OBJECT
public:
    using State = ServerContext::SessionState;

    static const QString NotConnectedTitle;
    static const QString ConnectFailedText;
    static const QString LoginFailedText;
    static const QString ConnectionErrorTitle;

    // Everything handed in must outlive the session. The session connects the Players
    // tab's buttons itself.
    MonitorSession(ServerContext &context, PlayersTab &players, PlayerDisplay &display,
                   Banner &banner, QObject *parent = nullptr);
    ~MonitorSession() override;

    State state() const { return m_context.state(); }
    StatusQuery *WSCK() const { return m_query; }
    PlayerDisplay *display() const { return &m_display; }
    QTimer *tmrRefresh() const { return m_tmrRefresh; }

    QCoro::Task<> cmdStart_Click();
    void cmdStop_Click();
    QCoro::Task<> cmdReLogin_Click();
    void cmdRefresh_Click();
    // After a kick or a ban the roster is read again at once, unless the session is not
    // monitoring or a status cycle under way brings the new roster anyway. A query leaves
    // the refresh timer alone; a refresh starts its interval anew.
    void queryWhenIdle();
    void refreshWhenIdle();
    // After Change or Restart: a few quick status queries on the clock, until one shows
    // the map the command loads, so the roster, the counts and the map name follow the
    // server within seconds instead of at the next refresh. A newer one replaces it.
    void followMapChange(const QString &expectedMap);
    void tmrRefresh_Timer();

    // A saved profile changed the refresh interval: a running session takes it at once,
    // 0 switches the automatic refresh off.
    void setRefreshSeconds(int seconds);
    // Closing the window: the status socket closes, any cycle ends without a display.
    void closeStatusSocket();
    // NumPlayers and MaxPlayers of the last info reply; both 0 until one arrives.
    std::pair<int, int> playerCounts() const;

    // RetrieveServerState of the server settings, run as the start's tenth step; until
    // that part of the program is there, the start goes straight on.
    using ServerStateHook = std::function<QCoro::Task<>()>;
    void setRetrieveServerState(ServerStateHook hook) { m_retrieveServerState = std::move(hook); }

signals:
    void stateChanged(MonitorSession::State state);
    // The start shows a tab on its way: the Admin Settings tab while it retrieves the
    // server's state, then the Players tab.
    void tabRequested(int index);

private:
    void setState(State state);
    void startRefreshTimer();
    void sendStatusQuery();
    void onRosterReady(const StatusSnapshot &snapshot);
    void onCycleAbandoned();
    // A complete reply came and the console answers.
    void noteReply();
    // Two refresh intervals without a complete reply (with no automatic refresh: a cycle
    // that ended without one) show the roster as no longer live.
    void checkReplies(bool cycleEnded);
    void showNoReply();
    // Button slots: a coroutine that ends in an exception must not take the window down.
    void startClicked();
    void reLoginClicked();
    void startFailed(const QString &text);
    QCoro::Task<> follow(quint64 generation, QString expectedMap);

    ServerContext &m_context;
    PlayersTab &m_players;
    PlayerDisplay &m_display;
    Banner &m_banner;
    StatusQuery *m_query;
    QTimer *m_tmrRefresh;
    ServerStateHook m_retrieveServerState;
    int m_refreshSeconds = 0;
    // tmrRefresh is switched on: from the start's eighth step until the stop.
    bool m_timerOn = false;
    bool m_reLoginRunning = false;
    // The last complete reply, on the clock's ticks and as the window shows it, and
    // whether the window says that none has come since.
    qint64 m_lastReplyMs = 0;
    QDateTime m_lastReplyTime;
    bool m_noReply = false;
    quint64 m_startAttempts = 0;
    quint64 m_follows = 0;
};
