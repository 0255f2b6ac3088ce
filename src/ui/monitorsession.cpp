#include "monitorsession.h"

#include "actionbutton.h"
#include "admintab.h"
#include "banner.h"
#include "form1.h"
#include "gridmodels.h"
#include "imagelist.h"
#include "mapstab.h"
#include "optionstab.h"
#include "playerdisplay.h"
#include "playerstab.h"

#include "console/bfcp.h"
#include "profiles/profile.h"
#include "status/rostertablemodel.h"
#include "status/statusquery.h"
#include "util/clock.h"
#include "util/dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <initializer_list>

Q_LOGGING_CATEGORY(lcMonitor, "sentrel.monitor")

const QString MonitorSession::NotConnectedTitle = QStringLiteral("VARN Sentrel - Not Connected");
const QString MonitorSession::ConnectFailedText = QStringLiteral(
    "Failed to Connect or the Server is Not Ready.\r\nCheck IP Address or Try Again.");
const QString MonitorSession::LoginFailedText =
    QStringLiteral("Login Failed or Server Not Ready.\r\nTry Again or Check Username and PW.");
const QString MonitorSession::ConnectionErrorTitle = QStringLiteral("Connection Error");

MonitorSession::MonitorSession(form1 &window, const ActiveSettings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings),
      m_query(new StatusQuery(window.environment().clock, this)),
      m_display(new PlayerDisplay(window, this)) {
    setObjectName(QStringLiteral("MonitorSession"));
    m_query->setObjectName(QStringLiteral("WSCK"));
    m_query->setQueryPort(window.environment().queryPort);
    m_query->setConsole(window.BfCon());

    connect(m_query, &StatusQuery::queryStarted, m_display, &PlayerDisplay::statusQueryStarted);
    connect(m_query, &StatusQuery::rosterReady, this, &MonitorSession::onRosterReady);
    connect(m_query, &StatusQuery::cycleAbandoned, this, &MonitorSession::onCycleAbandoned);

    PlayersTab *players = window.playersTab();
    connect(players->cmdStart(), &QPushButton::clicked, this, &MonitorSession::startClicked);
    connect(players->cmdStop(), &QPushButton::clicked, this, &MonitorSession::cmdStop_Click);
    connect(players->cmdReLogin(), &QPushButton::clicked, this, &MonitorSession::reLoginClicked);
    connect(players->cmdRefresh(), &QPushButton::clicked, this, &MonitorSession::cmdRefresh_Click);
    connect(window.tmrRefresh(), &QTimer::timeout, this, &MonitorSession::tmrRefresh_Timer);
}

MonitorSession::~MonitorSession() = default;

void MonitorSession::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void MonitorSession::startClicked() {
    guarded(cmdStart_Click(), "start");
}

void MonitorSession::reLoginClicked() {
    guarded(cmdReLogin_Click(), "re-login");
}

QCoro::Task<> MonitorSession::guarded(QCoro::Task<> task, const char *what) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcMonitor) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcMonitor) << what << "failed";
    }
}

QCoro::Task<> MonitorSession::cmdStart_Click() {
    if (m_state != State::NotConnected)
        co_return;
    QPointer<MonitorSession> self(this);
    const quint64 attempt = ++m_startAttempts;
    // A stop meanwhile, or a stop and a new start, ends this start where it waits.
    const auto stillStarting = [&self, this, attempt] {
        return self && m_state == State::Starting && m_startAttempts == attempt;
    };
    setState(State::Starting);
    PlayersTab *players = m_window.playersTab();
    players->cmdStart()->setEnabled(false);
    RosterTableModel *roster = players->rosterModel();
    roster->FillRosterGrid({});
    m_display->showLive();
    m_noReply = false;
    m_window.banner()->setBackground(ImageList::Banner);
    roster->resetSort();

    BFCP *console = m_window.BfCon();
    console->Disconnect();
    console->setHostname(m_settings.ServerAddress);
    console->setUsername(m_settings.ConsoleUsername);
    console->setPassword(m_settings.ConsolePassword);
    console->setPort(m_settings.ConsolePort);
    // Queries go where the console went, even if a saved profile names another server
    // while this session runs: the roster and the console ids must be of one server.
    m_query->setServerAddress(m_settings.ServerAddress);

    const bool connected = co_await console->Connect(QString(), 0);
    if (!stillStarting())
        co_return;
    if (!connected) {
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
    qCDebug(lcMonitor) << "monitoring" << m_settings.ServerAddress;
    // The log-in is the server's first reply.
    noteReply();

    m_refreshSeconds = m_settings.RefreshSeconds;
    m_timerOn = true;
    startRefreshTimer();
    m_window.pressTab(form1::AdminTabIndex);
    if (m_retrieveServerState) {
        co_await m_retrieveServerState();
        if (!stillStarting())
            co_return;
    }
    cmdRefresh_Click();
    m_window.cmdPause()->setEnabled(true);
    m_window.cmdJoin()->setEnabled(true);
    players->cmdStart()->hide();
    players->cmdStop()->show();
    players->cmdReLogin()->setEnabled(true);
    // The first status cycle is open now; its end enables Retrieve Settings, so that a
    // console retrieval never runs inside it.
    if (!m_query->cycleOpen()) {
        m_window.adminTab()->cmdRetrieve()->setEnabled(true);
        m_window.mapsTab()->cmdRetrieve()->setEnabled(true);
    }
    for (int i = 0; i < 3; ++i)
        m_window.mapsTab()->cmdAdminMaps(i)->setEnabled(true);
    m_window.pressTab(form1::PlayersTabIndex);
    setState(State::Monitoring);
}

void MonitorSession::startFailed(const QString &text) {
    m_window.environment().dialogs->messageBox(text, ConnectionErrorTitle, Dialogs::Icon::None,
                                               Dialogs::Buttons::Ok);
    m_window.BfCon()->Disconnect();
    m_window.playersTab()->cmdStart()->setEnabled(true);
    setState(State::NotConnected);
}

void MonitorSession::startRefreshTimer() {
    QTimer *timer = m_window.tmrRefresh();
    // A timer of interval 0 would fire on every pass of the event loop; 0 means no
    // automatic refresh.
    if (m_refreshSeconds > 0) {
        timer->setInterval(m_refreshSeconds * 1000);
        timer->start();
    } else {
        timer->stop();
    }
}

void MonitorSession::setRefreshSeconds(int seconds) {
    m_refreshSeconds = std::max(seconds, 0);
    // Before the start switches the timer on, it reads the settings itself.
    if (m_timerOn)
        startRefreshTimer();
}

void MonitorSession::cmdStop_Click() {
    Banner *banner = m_window.banner();
    banner->hideMessages();
    banner->lblInfo()->show();
    m_timerOn = false;
    m_window.tmrRefresh()->stop();
    m_window.optionsTab()->tmrElapsedTime()->stop();

    PlayersTab *players = m_window.playersTab();
    players->cmdStart()->setEnabled(true);
    players->cmdStart()->show();
    players->cmdStop()->hide();
    const std::initializer_list<QWidget *> sessionButtons{
        m_window.cmdPause(), m_window.cmdJoin(), players->cmdRefresh(), players->cmdReLogin()};
    for (QWidget *button : sessionButtons)
        button->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        m_window.mapsTab()->cmdAdminMaps(i)->setEnabled(false);
    m_window.adminTab()->cmdRetrieve()->setEnabled(false);
    m_window.mapsTab()->cmdRetrieve()->setEnabled(false);

    m_window.adminTab()->settingsModel()->clear();
    m_window.lblAxis()->setText(QStringLiteral("0"));
    m_window.lblAllied()->setText(QStringLiteral("0"));
    m_window.lblTotPlayers()->setText(QStringLiteral("0"));
    m_query->close();
    for (int i = 0; i < AdminTab::PageCount; ++i) {
        ActionButton *page = m_window.adminTab()->cmdAdminSettings(i);
        page->setHighlighted(false);
        page->setEnabled(false);
    }
    m_window.BfCon()->Disconnect();
    m_window.setWindowTitle(NotConnectedTitle);
    m_noReply = false;
    m_display->showStopped();
    setState(State::NotConnected);
}

QCoro::Task<> MonitorSession::cmdReLogin_Click() {
    // A second click while the first renewal runs would only break it off.
    if (m_reLoginRunning)
        co_return;
    QPointer<MonitorSession> self(this);
    m_reLoginRunning = true;
    const bool renewed = co_await ReconnectConsole(m_window.BfCon());
    if (!self)
        co_return;
    m_reLoginRunning = false;
    Banner *banner = m_window.banner();
    if (renewed)
        co_await banner->ShowStatusMessage(QStringLiteral("Successful"), QStringLiteral("Login"), 0,
                                           2);
    else
        co_await banner->ShowStatusMessage(QStringLiteral("Login"), QStringLiteral("Failed"), 1, 2);
}

void MonitorSession::cmdRefresh_Click() {
    checkReplies(false);
    m_window.playersTab()->cmdRefresh()->setEnabled(false);
    m_window.tmrRefresh()->stop();
    m_query->SendStatusQuery(StatusQuery::kInfoRequest);
    // Switched on again, the timer waits its full interval from now.
    if (m_timerOn)
        startRefreshTimer();
}

void MonitorSession::tmrRefresh_Timer() {
    checkReplies(false);
    m_window.playersTab()->cmdRefresh()->setEnabled(false);
    m_query->SendStatusQuery(StatusQuery::kInfoRequest);
}

void MonitorSession::closeStatusSocket() {
    m_query->close();
}

std::pair<int, int> MonitorSession::playerCounts() const {
    const ServerStatus &status = m_query->serverStatus();
    return {status.NumPlayers, status.MaxPlayers};
}

void MonitorSession::onRosterReady(const StatusSnapshot &snapshot) {
    // A cycle that was under way when the session stopped shows nothing.
    if (m_state == State::NotConnected)
        return;
    m_display->UpdatePlayerDisplay(snapshot);
    if (snapshot.consoleLost)
        showNoReply();
    else if (snapshot.complete)
        noteReply();
}

void MonitorSession::onCycleAbandoned() {
    if (m_state == State::NotConnected)
        return;
    qCDebug(lcMonitor) << "status cycle ended without a roster";
    m_display->statusCycleEnded();
    checkReplies(true);
}

void MonitorSession::noteReply() {
    const Clock *clock = m_window.environment().clock;
    m_lastReplyMs = clock->tickMs();
    m_lastReplyTime = clock->localTime();
    if (!m_noReply)
        return;
    m_noReply = false;
    qCInfo(lcMonitor).noquote() << m_query->serverAddress() << "replies again";
    m_display->showLive();
}

void MonitorSession::checkReplies(bool cycleEnded) {
    if (m_state == State::NotConnected || m_noReply)
        return;
    const qint64 silentMs = m_window.environment().clock->tickMs() - m_lastReplyMs;
    const bool overdue =
        m_refreshSeconds > 0 ? silentMs >= 2 * qint64(m_refreshSeconds) * 1000 : cycleEnded;
    if (overdue)
        showNoReply();
}

void MonitorSession::showNoReply() {
    if (m_noReply)
        return;
    m_noReply = true;
    qCWarning(lcMonitor).noquote() << "no complete reply from" << m_query->serverAddress()
                                   << "since" << m_lastReplyTime.toString(Qt::ISODate);
    m_display->showNoReplySince(m_lastReplyTime);
}
