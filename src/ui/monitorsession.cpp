/*
 * Runs the life of a monitoring session, whose state lives in the server context. A start resets
 * the roster and banner, points the console and the status query at the active settings' server,
 * connects and logs in, starts the refresh timer, optionally retrieves the server's state, sends
 * the first query and only then enters Monitoring. Stop tears all of this down. Status queries go
 * out on a click, on the timer or after a map command, and their rosterReady and cycleAbandoned
 * signals feed the display and the reply tracking, which records the last complete reply and flags
 * silence. The counters m_startAttempts and m_follows let a newer start or follow-up end an older
 * coroutine where it waits.
 */
#include "monitorsession.h"

#include "actionbutton.h"
#include "banner.h"
#include "imagelist.h"
#include "playerdisplay.h"
#include "playerstab.h"
#include "tabindex.h"

#include "console/bfcp.h"
#include "maps/mapcommands.h"
#include "status/rostertablemodel.h"
#include "status/statusquery.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/guarded.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcMonitor, "sentrel.monitor")

const QString MonitorSession::NotConnectedTitle = QStringLiteral("VARN Sentrel - Not Connected");
const QString MonitorSession::ConnectFailedText = QStringLiteral(
    "Failed to Connect or the Server is Not Ready.\r\nCheck IP Address or Try Again.");
const QString MonitorSession::LoginFailedText =
    QStringLiteral("Login Failed or Server Not Ready.\r\nTry Again or Check Username and PW.");
const QString MonitorSession::ConnectionErrorTitle = QStringLiteral("Connection Error");

// The status query and the refresh timer are children of the session and share the context's clock
// and console.
MonitorSession::MonitorSession(ServerContext &context, PlayersTab &players, PlayerDisplay &display,
                               Banner &banner, QObject *parent)
    : QObject(parent), m_context(context), m_players(players), m_display(display), m_banner(banner),
      m_query(new StatusQuery(context.clock(), this)), m_tmrRefresh(new QTimer(this)) {
    setObjectName(QStringLiteral("MonitorSession"));
    m_tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    m_query->setObjectName(QStringLiteral("WSCK"));
    m_query->setQueryPort(context.environment().queryPort);
    m_query->setConsole(context.BfCon());

    connect(m_query, &StatusQuery::queryStarted, &m_display, &PlayerDisplay::statusQueryStarted);
    connect(m_query, &StatusQuery::rosterReady, this, &MonitorSession::onRosterReady);
    connect(m_query, &StatusQuery::cycleAbandoned, this, &MonitorSession::onCycleAbandoned);

    connect(players.cmdStart(), &QPushButton::clicked, this, &MonitorSession::startClicked);
    connect(players.cmdStop(), &QPushButton::clicked, this, &MonitorSession::cmdStop_Click);
    connect(players.cmdReLogin(), &QPushButton::clicked, this, &MonitorSession::reLoginClicked);
    connect(players.cmdRefresh(), &QPushButton::clicked, this, &MonitorSession::cmdRefresh_Click);
    connect(m_tmrRefresh, &QTimer::timeout, this, &MonitorSession::tmrRefresh_Timer);
}

MonitorSession::~MonitorSession() = default;

void MonitorSession::setState(State state) {
    // Setting the current state again changes nothing and emits nothing, so listeners see only
    // real transitions.
    if (state == m_context.state())
        return;
    m_context.setState(state);
    emit stateChanged(state);
}

// A clicked slot cannot return a task, so the coroutine goes to runGuarded with a label and the
// log category.
void MonitorSession::startClicked() {
    runGuarded(cmdStart_Click(), QStringLiteral("start"), lcMonitor);
}

void MonitorSession::reLoginClicked() {
    runGuarded(cmdReLogin_Click(), QStringLiteral("re-login"), lcMonitor);
}

QCoro::Task<> MonitorSession::cmdStart_Click() {
    // A start is taken only from NotConnected; clicks while Starting or Monitoring are ignored.
    if (state() != State::NotConnected)
        co_return;
    QPointer<MonitorSession> self(this);
    // Each start takes a fresh number, which stillStarting compares after every wait.
    const quint64 attempt = ++m_startAttempts;
    // A stop meanwhile, or a stop and a new start, ends this start where it waits.
    const auto stillStarting = [&self, this, attempt] {
        return self && state() == State::Starting && m_startAttempts == attempt;
    };
    setState(State::Starting);
    RosterTableModel *roster = m_players.rosterModel();
    // An empty roster clears what a previous session showed.
    roster->FillRosterGrid({});
    m_display.showLive();
    m_noReply = false;
    m_banner.setBackground(ImageList::Banner);
    roster->resetSort();

    const ActiveSettings &settings = m_context.activeSettings();
    BFCP *console = m_context.BfCon();
    // The old connection is dropped before the new server and credentials are set.
    console->Disconnect();
    console->setHostname(settings.ServerAddress);
    console->setUsername(settings.ConsoleUsername);
    console->setPassword(settings.ConsolePassword);
    console->setPort(settings.ConsolePort);
    // Queries go where the console went, even if a saved profile names another server
    // while this session runs: the roster and the console ids must be of one server.
    m_query->setServerAddress(settings.ServerAddress);

    const bool connected = co_await console->Connect(QString(), 0);
    // A stop sets NotConnected and a newer start raises m_startAttempts; either one ends this
    // start here without touching the state again.
    if (!stillStarting())
        co_return;
    if (!connected) {
        // startFailed shows the message, drops the console and returns to NotConnected.
        startFailed(ConnectFailedText);
        co_return;
    }
    const bool loggedIn = co_await console->Login(QString(), QString());
    if (!stillStarting())
        co_return;
    if (!loggedIn) {
        startFailed(LoginFailedText);
        co_return;
    }
    qCDebug(lcMonitor) << "monitoring" << settings.ServerAddress;
    // The log-in is the server's first reply.
    noteReply();

    m_refreshSeconds = settings.RefreshSeconds;
    // Setting m_timerOn first means later calls to setRefreshSeconds restart the timer with the
    // new value.
    m_timerOn = true;
    startRefreshTimer();
    // The Admin tab is shown while the server's state is retrieved, then the Players tab.
    emit tabRequested(TabIndex::Admin);
    // The retrieval step is optional and skipped when unset.
    if (m_retrieveServerState) {
        co_await m_retrieveServerState();
        if (!stillStarting())
            co_return;
    }
    // Sends the first status query and starts the timer's countdown from now.
    cmdRefresh_Click();
    emit tabRequested(TabIndex::Players);
    // Monitoring comes last, after the first query is out, so the controls that follow the state
    // turn on only then.
    setState(State::Monitoring);
}

void MonitorSession::startFailed(const QString &text) {
    m_context.dialogs()->messageBox(text, ConnectionErrorTitle, Dialogs::Icon::None,
                                    Dialogs::Buttons::Ok);
    m_context.BfCon()->Disconnect();
    setState(State::NotConnected);
}

void MonitorSession::startRefreshTimer() {
    // A timer of interval 0 would fire on every pass of the event loop; 0 means no
    // automatic refresh.
    if (m_refreshSeconds > 0) {
        // For example 15 seconds gives 15000 ms; start restarts the countdown.
        m_tmrRefresh->setInterval(m_refreshSeconds * 1000);
        m_tmrRefresh->start();
    } else {
        m_tmrRefresh->stop();
    }
}

void MonitorSession::setRefreshSeconds(int seconds) {
    // A negative value becomes 0, which means no automatic refresh.
    m_refreshSeconds = std::max(seconds, 0);
    // Before the start switches the timer on, it reads the settings itself.
    if (m_timerOn)
        startRefreshTimer();
}

void MonitorSession::cmdStop_Click() {
    m_banner.hideMessages();
    m_banner.lblInfo()->show();
    // With m_timerOn false, setRefreshSeconds no longer restarts the timer.
    m_timerOn = false;
    m_tmrRefresh->stop();
    // A cycle still under way may signal later; the handlers drop it once the state is
    // NotConnected.
    m_query->close();
    m_context.BfCon()->Disconnect();
    m_context.setWindowTitle(NotConnectedTitle);
    m_noReply = false;
    m_display.sessionStopped();
    // NotConnected also ends a start still waiting, since stillStarting then fails.
    setState(State::NotConnected);
}

QCoro::Task<> MonitorSession::cmdReLogin_Click() {
    // A second click while the first renewal runs would only break it off.
    if (m_reLoginRunning)
        co_return;
    QPointer<MonitorSession> self(this);
    m_reLoginRunning = true;
    const bool renewed = co_await ReconnectConsole(m_context.BfCon());
    if (!self)
        co_return;
    // Cleared before the banner is awaited, so a click while the banner shows starts a new
    // renewal.
    m_reLoginRunning = false;
    if (renewed)
        co_await m_banner.ShowStatusMessage(QStringLiteral("Successful"), QStringLiteral("Login"),
                                            0, 2);
    else
        co_await m_banner.ShowStatusMessage(QStringLiteral("Login"), QStringLiteral("Failed"), 1,
                                            2);
}

void MonitorSession::sendStatusQuery() {
    // The open flag is what queryWhenIdle and refreshWhenIdle check before sending again.
    m_context.setStatusCycleOpen(true);
    m_query->SendStatusQuery(StatusQuery::kInfoRequest);
}

void MonitorSession::cmdRefresh_Click() {
    // Silence is judged before a new query goes out.
    checkReplies(false);
    // Stopping and restarting makes a manual refresh reset the timer's countdown.
    m_tmrRefresh->stop();
    sendStatusQuery();
    // Switched on again, the timer waits its full interval from now.
    if (m_timerOn)
        startRefreshTimer();
}

void MonitorSession::queryWhenIdle() {
    // Sends only when no cycle is open, so queries never overlap.
    if (state() == State::Monitoring && !m_context.statusCycleOpen())
        sendStatusQuery();
}

void MonitorSession::refreshWhenIdle() {
    // Same guard, but through cmdRefresh_Click, which also restarts the timer.
    if (state() == State::Monitoring && !m_context.statusCycleOpen())
        cmdRefresh_Click();
}

void MonitorSession::followMapChange(const QString &expectedMap) {
    // Raising m_follows gives this follow-up a new generation; an older one sees the mismatch when
    // it wakes and ends.
    runGuarded(follow(++m_follows, expectedMap), QStringLiteral("map change follow-up"), lcMonitor);
}

QCoro::Task<> MonitorSession::follow(quint64 generation, QString expectedMap) {
    const QPointer<MonitorSession> self(this);
    Clock *clock = m_context.clock();
    for (int query = 0; query < MapCommands::kFollowQueries; ++query) {
        co_await clock->sleepMs(MapCommands::kFollowIntervalMs);
        // Ends when the session is gone, a newer follow-up started or monitoring stopped.
        if (!self || generation != m_follows || state() != State::Monitoring)
            co_return;
        // The status before the command showed the old map: only a later one counts.
        if (query > 0 && MapCommands::sameMap(m_context.serverStatus().MapName, expectedMap))
            co_return;
        // Skipped while a cycle is open; the loop still counts the turn.
        queryWhenIdle();
    }
}

void MonitorSession::tmrRefresh_Timer() {
    // The repeating timer needs no restart here.
    checkReplies(false);
    sendStatusQuery();
}

void MonitorSession::closeStatusSocket() {
    // Closes only the query socket; the timer and session state are left as they are.
    m_query->close();
}

std::pair<int, int> MonitorSession::playerCounts() const {
    // The counts come from the query's own last status.
    const ServerStatus &status = m_query->serverStatus();
    return {status.NumPlayers, status.MaxPlayers};
}

void MonitorSession::onRosterReady(const StatusSnapshot &snapshot) {
    // A cycle that was under way when the session stopped shows nothing.
    if (state() == State::NotConnected)
        return;
    m_display.UpdatePlayerDisplay(snapshot);
    // A lost console wins over a complete snapshot; an incomplete one without loss leaves the
    // reply time unchanged.
    if (snapshot.consoleLost)
        showNoReply();
    else if (snapshot.complete)
        noteReply();
}

void MonitorSession::onCycleAbandoned() {
    if (state() == State::NotConnected)
        return;
    qCDebug(lcMonitor) << "status cycle ended without a roster";
    // With a refresh interval, the ended cycle counts only after the usual silence; with none, it
    // shows no reply at once.
    m_display.statusCycleEnded();
    checkReplies(true);
}

void MonitorSession::noteReply() {
    const Clock *clock = m_context.clock();
    // The tick serves the silence arithmetic, the local time the display.
    m_lastReplyMs = clock->tickMs();
    m_lastReplyTime = clock->localTime();
    // The time is recorded on every reply; the display is restored only after a silence was shown.
    if (!m_noReply)
        return;
    m_noReply = false;
    qCInfo(lcMonitor).noquote() << m_query->serverAddress() << "replies again";
    m_display.showLive();
}

void MonitorSession::checkReplies(bool cycleEnded) {
    // Once silence is shown it stays until noteReply clears it.
    if (state() == State::NotConnected || m_noReply)
        return;
    const qint64 silentMs = m_context.clock()->tickMs() - m_lastReplyMs;
    // With 10 seconds between refreshes, a last reply at tick 5000 is overdue at tick 25000, since
    // 20000 >= 2 * 10 * 1000.
    const bool overdue =
        m_refreshSeconds > 0 ? silentMs >= 2 * qint64(m_refreshSeconds) * 1000 : cycleEnded;
    if (overdue)
        showNoReply();
}

void MonitorSession::showNoReply() {
    // One warning and one display change for each spell of silence.
    if (m_noReply)
        return;
    m_noReply = true;
    qCWarning(lcMonitor).noquote() << "no complete reply from" << m_query->serverAddress()
                                   << "since" << m_lastReplyTime.toString(Qt::ISODate);
    m_display.showNoReplySince(m_lastReplyTime);
}
