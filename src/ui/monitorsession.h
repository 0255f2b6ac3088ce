#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class PlayerDisplay;
class StatusQuery;
class form1;
struct ActiveSettings;
struct StatusSnapshot;

Q_DECLARE_LOGGING_CATEGORY(lcMonitor)

// The monitoring session of the main window: "Start" connects and logs in to the
// server's remote console with the current profile's settings and starts the refresh
// timer and the status queries; "Stop" tears all of it down again; "ReLogin" renews the
// console session and "Refresh" asks for the roster at once. The session owns the status
// query WSCK, whose finished cycles it hands to the player display.
//
// The buttons and the refresh timer are the window's; the session connects them itself.
class MonitorSession : public QObject {
    Q_OBJECT
public:
    enum class State { NotConnected, Starting, Monitoring };
    Q_ENUM(State)

    static const QString NotConnectedTitle;
    static const QString ConnectFailedText;
    static const QString LoginFailedText;
    static const QString ConnectionErrorTitle;

    // The settings are read at every start; they and the window must outlive the session.
    MonitorSession(form1 &window, const ActiveSettings &settings, QObject *parent = nullptr);
    ~MonitorSession() override;

    State state() const { return m_state; }
    StatusQuery *WSCK() const { return m_query; }
    PlayerDisplay *display() const { return m_display; }

    QCoro::Task<> cmdStart_Click();
    void cmdStop_Click();
    QCoro::Task<> cmdReLogin_Click();
    void cmdRefresh_Click();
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

private:
    void setState(State state);
    void startRefreshTimer();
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
    QCoro::Task<> guarded(QCoro::Task<> task, const char *what);
    void startFailed(const QString &text);

    form1 &m_window;
    const ActiveSettings &m_settings;
    StatusQuery *m_query;
    PlayerDisplay *m_display;
    ServerStateHook m_retrieveServerState;
    State m_state = State::NotConnected;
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
};
