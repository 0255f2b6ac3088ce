// The monitoring session of the main window against the practice server in this process:
// Start, the status cycles with the console lookup, Refresh and the refresh timer, Stop,
// ReLogin, and what the window shows when the server is unreachable, refuses the log-in,
// is empty, full, or answers badly.

#include "admin/banlistmodel.h"
#include "console/bfcp.h"
#include "maps/mapcommands.h"
#include "maps/maplistmodel.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "status/rostertablemodel.h"
#include "status/statusquery.h"
#include "support/practicewindow.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/banner.h"
#include "ui/colors.h"
#include "ui/form1.h"
#include "ui/imagelist.h"
#include "ui/mapstab.h"
#include "ui/monitorsession.h"
#include "ui/optionstab.h"
#include "ui/playercounts.h"
#include "ui/playerstab.h"
#include "ui/settingsgridmodel.h"
#include "ui/twips.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// This test's own loopback address, so that nothing else answers its queries.
const QHostAddress kAddress(QStringLiteral("127.0.0.31"));
// Upper bound in real milliseconds for each qWaitFor in the rig. A wait that runs out returns
// false, so the calling QVERIFY fails instead of the test hanging. It is wall time, unlike the
// fake clock, which the tests move by hand.
constexpr int kWaitMs = 5000;

// Every rig goes through here, so the default rig has eight players. The counts "8/32", the axis
// and allied sum of 8, and the 7 rows after one player leaves all rest on that. The second
// argument is passed to Practice::config as it stands.
SimConfig staticConfig(int players) {
    return Practice::config(players, 7);
}

// The window, its fakes and a practice server, with a profile that reaches the server.
struct Rig : PracticeWindow {
    // Advancing this fake clock, not waiting, is what moves the settle time, the retries and the
    // reply limit. The tests step it by exact amounts so that timing checks come out the same on
    // every run.
    FakeClock &clock = outside.clock;
    // Message boxes the window would show are recorded in messages instead of being shown, so
    // tests can count them and read their text, title, icon and buttons.
    FakeDialogs &dialogs = outside.dialogs;

    // Messages recorded while the window was being built are cleared, so that each test counts
    // only the boxes its own actions cause. The window is shown because the isVisible checks on
    // banner labels need a shown window.
    explicit Rig(const SimConfig &config = staticConfig(8)) : PracticeWindow(kAddress, config) {
        dialogs.messages.clear();
        window->show();
    }

    // The accessors below read through window on every call. After window.reset(), as in
    // closingTheWindowDuringTheStart, none of them may be called.
    MonitorSession *session() const { return window->monitorSession(); }
    // The session's status query. finishCycle polls its kind and its completeness to tell when a
    // players reply is fully in.
    StatusQuery *query() const { return session()->WSCK(); }
    PlayersTab *players() const { return window->playersTab(); }
    RosterTableModel *roster() const { return players()->rosterModel(); }
    Banner *banner() const { return window->banner(); }

    // A real left click through QTest, so the button's enabled state matters. Clicking a disabled
    // button does nothing, which is what several tests rely on.
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Lets the status cycle under way run to its display: the players reply arrives, the
    // settle time passes on the clock, the console lookup answers.
    bool finishCycle() {
        // First half of a cycle: wait in real time until the query is on the players request and
        // holds the whole reply.
        const bool replied = QTest::qWaitFor(
            [this] {
                return query()->QueryKind() == StatusQuery::kPlayersRequest &&
                       query()->PlayersComplete();
            },
            kWaitMs);
        // If the reply never completes, the clock is not moved and false goes back to the caller's
        // QVERIFY.
        if (!replied)
            return false;
        // The 100 ms step on the fake clock is what every caller takes to pass the settle time
        // before the display and the console lookup run.
        clock.advance(100);
        // Refresh is disabled for the length of a cycle (refreshAndTimerQueryAgain checks that),
        // so its coming back on marks the end of the cycle's display.
        return QTest::qWaitFor([this] { return players()->cmdRefresh()->isEnabled(); }, kWaitMs);
    }

    // Moves the clock a second at a time (retries, the reply limit) until done holds.
    bool advanceUntil(const std::function<bool()> &done) {
        // At most 20 rounds: a 50 ms real-time poll, then one second on the clock. For example, a
        // condition that turns true once the clock has gone 3 s further returns in the fourth
        // round. A condition that never holds costs 20 s of fake time.
        for (int second = 0; second < 20; ++second) {
            if (QTest::qWaitFor(done, 50))
                return true;
            clock.advance(1000);
        }
        // One last check after the final advance, so a condition made true by the twentieth second
        // still counts.
        return done();
    }

    // The && stops early: if Monitoring is never reached, finishCycle is not called and start
    // returns false.
    bool start() {
        click(players()->cmdStart());
        return QTest::qWaitFor(
                   [this] { return session()->state() == MonitorSession::State::Monitoring; },
                   kWaitMs) &&
               finishCycle();
    }

    // Collects column c in the model's current row order, so comparing it with sorted(...) checks
    // the ordering as well as the contents.
    QStringList column(int c) const {
        QStringList out;
        for (int row = 0; row < roster()->rowCount(); ++row)
            out << roster()->cellText(row, c);
        return out;
    }

    // Each row's address and console id are those the server gives that player.
    bool rowsMatchServer() const {
        // Matches each row to the server's player by the name the record holds. The first row with
        // no such player, or with a different address or console id, is logged with qWarning and
        // ends the check with false. An empty roster passes.
        for (int row = 0; row < roster()->rowCount(); ++row) {
            const PlayerRecord p = roster()->player(row);
            const SimPlayer *real = sim.game().playerByName(p.Name);
            if (!real) {
                qWarning() << "no player" << p.Name;
                return false;
            }
            if (p.Address != real->address || p.ConsoleId != real->id) {
                qWarning() << p.Name << p.Address << p.ConsoleId << "instead of" << real->address
                           << real->id;
                return false;
            }
        }
        return true;
    }

    // Counts the game.listplayers commands the console received. The tests read that as the number
    // of console lookups that went out.
    int listCommands() const { return int(commands.count(QStringLiteral("game.listplayers"))); }
};

// Sorts a copy with compareGeneric, giving the name order the tests expect after a start.
QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end(),
              [](const QString &a, const QString &b) { return compareGeneric(a, b) < 0; });
    return list;
}

// Trimmed, because the name column's text is compared with this list. PlayerRecord names may still
// carry the server's spaces, which is why banFromThePlayerMenu trims target.Name before comparing.
QStringList serverNames(const SimServer &sim) {
    QStringList names;
    for (const SimPlayer &p : sim.game().players())
        names << p.name.trimmed();
    return names;
}

} // namespace

// Each slot builds its own Rig, so no window, fake or practice server is shared from one test to
// the next.
class TestMonitor : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test slot.
    void initTestCase() { Application::prepare(); }

    void startShowsTheRosterAndEndsOnThePlayersTab();
    void refreshAndTimerQueryAgain();
    void mapChangeFromTheMapsTab();
    void mapLabelFollowsAChangeWithinSeconds_data();
    void mapLabelFollowsAChangeWithinSeconds();
    void refreshSecondsZeroMeansNoAutomaticRefresh();
    void stopTearsTheSessionDown();
    void wrongPassword();
    void unreachableServer();
    void emptyServerShowsTheNotice();
    void sixtyFourPlayers();
    void olderServersAndHostileNames();
    void badRepliesDoNotStopLaterRefreshes();
    void reLogin();
    void consoleClosedAtAMapChangeIsLoggedInAgain();
    void silentServerGreysTheRoster_data();
    void silentServerGreysTheRoster();
    void stopDuringTheLookupLeavesTheConsoleClosed();
    void closingTheWindowDuringTheStart();
    void aStartBrokenOffByAStopEndsQuietly();
    void banFromThePlayerMenu();
};

void TestMonitor::startShowsTheRosterAndEndsOnThePlayersTab() {
    Rig rig;
    QSignalSpy states(rig.session(), &MonitorSession::stateChanged);
    // A score sort set before the start, so that the check below shows the start put the name sort
    // back.
    rig.roster()->setSort(RosterTableModel::ScoreColumn, RosterTableModel::Descending);
    QVERIFY(rig.start());

    QCOMPARE(rig.dialogs.messages.size(), 0);
    // Two changes: Starting, then Monitoring, the same order aStartBrokenOffByAStopEndsQuietly
    // spells out.
    QCOMPARE(states.size(), 2);
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("VARN Sentrel - VARN Practice Server"));
    // The start resets the sort to the names, ascending.
    QCOMPARE(rig.roster()->SortColumn(), 0);
    QCOMPARE(rig.column(RosterTableModel::NameColumn), sorted(serverNames(rig.sim)));
    QVERIFY(rig.rowsMatchServer());
    // One console lookup for the one cycle the start ran.
    QCOMPARE(rig.listCommands(), 1);
    // Info and players, and the rules query of the start's settings retrieval.
    QCOMPARE(rig.sim.queriesHandled(), quint32(3));

    // Team 1 counts as axis. The allied label must show the rest of the eight, so the two labels
    // add up to the player total.
    int axis = 0;
    for (const SimPlayer &p : rig.sim.game().players())
        axis += p.team == 1;
    QCOMPARE(rig.window->playerCounts()->lblAxis()->text(), QString::number(axis));
    QCOMPARE(rig.window->playerCounts()->lblAllied()->text(), QString::number(8 - axis));
    // Players present over the server's maximum.
    QCOMPARE(rig.window->playerCounts()->lblTotPlayers()->text(), QStringLiteral("8/32"));
    QCOMPARE(rig.window->playerCounts()->lblMap()->text(), rig.sim.game().currentMap().name);

    PlayersTab *p = rig.players();
    QVERIFY(p->cmdStart()->isHidden());
    QVERIFY(!p->cmdStop()->isHidden());
    // Every control that needs a live session must be enabled once the start has ended; objectName
    // names the failing one.
    for (QWidget *button : std::initializer_list<QWidget *>{
             p->cmdReLogin(), p->cmdRefresh(), rig.window->cmdJoin(),
             rig.window->adminTab()->cmdRetrieve(), rig.window->mapsTab()->cmdRetrieve(),
             rig.window->cmdPause(), rig.window->mapsTab()->cmdAdminMaps(0),
             rig.window->mapsTab()->cmdAdminMaps(1), rig.window->mapsTab()->cmdAdminMaps(2)})
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(rig.window->tmrRefresh()->isActive());
    // The refresh timer runs at the profile's interval, here 30 000 ms.
    QCOMPARE(rig.window->tmrRefresh()->interval(), 30000);
    QCOMPARE(rig.window->currentTab(), int(form1::PlayersTabIndex));
    // Tab button 0 is the Players tab's button: checked and highlighted, while button 1 is not
    // highlighted.
    QVERIFY(rig.window->cmdTAB(0)->isChecked());
    QVERIFY(rig.window->cmdTAB(0)->isHighlighted());
    QVERIFY(!rig.window->cmdTAB(1)->isHighlighted());
    QVERIFY(rig.window->BfCon()->isConnected());
    QCOMPARE(rig.sim.loggedInCount(), 1);
    // Join reads the player counts of the session.
    QCOMPARE(rig.session()->playerCounts(), std::make_pair(8, 32));
}

void TestMonitor::refreshAndTimerQueryAgain() {
    Rig rig;
    QVERIFY(rig.start());
    SimGame &game = rig.sim.game();
    // The server changes between cycles: one player joins on team 1, the first leaves, and the
    // newcomer gets fixed stats. The next refresh must pick up all three.
    const int newcomer = game.addPlayer(QStringLiteral("Newcomer"), 1);
    QVERIFY(newcomer > 0);
    QVERIFY(game.removePlayer(game.players().first().id));
    // Arguments after the id: score 99, kills 42, then 1, then ping 77, as the column checks below
    // read them back.
    QVERIFY(game.setPlayerStats(newcomer, 99, 42, 1, 77));

    rig.click(rig.players()->cmdRefresh());
    // Until the cycle ends neither Refresh nor a console retrieval can start.
    QVERIFY(!rig.players()->cmdRefresh()->isEnabled());
    QVERIFY(!rig.window->adminTab()->cmdRetrieve()->isEnabled());
    QVERIFY(!rig.window->mapsTab()->cmdRetrieve()->isEnabled());
    // The timer was switched off and on again: a full interval from now.
    QVERIFY(rig.window->tmrRefresh()->isActive());
    // Refresh turned the timer off and on again, so nearly the whole 30 s is left, not what
    // remained from the start.
    QVERIFY(rig.window->tmrRefresh()->remainingTime() > 29000);
    QVERIFY(rig.finishCycle());
    QVERIFY(rig.window->adminTab()->cmdRetrieve()->isEnabled());
    QCOMPARE(rig.column(RosterTableModel::NameColumn), sorted(serverNames(rig.sim)));
    QVERIFY(rig.rowsMatchServer());
    // The row is found by name in the sorted display, since the newcomer's position depends on the
    // name order.
    const int row = int(rig.column(RosterTableModel::NameColumn).indexOf("Newcomer"));
    QCOMPARE(rig.roster()->cellText(row, RosterTableModel::ScoreColumn), QStringLiteral("99"));
    QCOMPARE(rig.roster()->cellText(row, RosterTableModel::KillsColumn), QStringLiteral("42"));
    QCOMPARE(rig.roster()->cellText(row, RosterTableModel::PingColumn), QStringLiteral("77"));
    QCOMPARE(rig.roster()->cellText(row, RosterTableModel::TeamColumn), QStringLiteral("Axis"));

    // A tick of the refresh timer queries and leaves the timer running.
    game.addPlayer(QStringLiteral("Latecomer"), 2);
    // The timer's slot is called directly instead of waiting 30 s in real time.
    rig.session()->tmrRefresh_Timer();
    QVERIFY(!rig.players()->cmdRefresh()->isEnabled());
    QVERIFY(rig.window->tmrRefresh()->isActive());
    QVERIFY(rig.finishCycle());
    QVERIFY(rig.column(RosterTableModel::NameColumn).contains("Latecomer"));
    // 8 + 1 newcomer − 1 removed + 1 latecomer gives 9.
    QCOMPARE(rig.window->playerCounts()->lblTotPlayers()->text(), QStringLiteral("9/32"));
    // Three lookups: one for the start, one for Refresh, one for the timer tick.
    QCOMPARE(rig.listCommands(), 3);
}

void TestMonitor::mapChangeFromTheMapsTab() {
    Rig rig;
    QList<MapEntry> maps;
    // Each default map goes in with its name in both fields, so the list's order matches the
    // server's map order.
    for (const SimMap &m : SimConfig::defaultMaps())
        maps.append({m.name, m.name});
    MapListModel *list = rig.window->context()->mapList();
    list->setEntries(maps);
    QVERIFY(rig.start());
    // The server runs berlin, the first entry.
    QCOMPARE(list->text(1), QStringLiteral("el_alamein <== Next"));

    MapsTab *tab = rig.window->mapsTab();
    // Selecting index 2 and pressing button 0 (Change) asks for wake. The banner shows the map
    // name under its first label.
    tab->lstMaps()->setCurrentIndex(list->index(2));
    rig.click(tab->cmdAdminMaps(0));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return rig.banner()->lblMsg(1)->text() == "wake" &&
                   rig.banner()->lblMsg(0)->isVisible();
        },
        kWaitMs));
    QCOMPARE(rig.sim.game().currentMap().name, QStringLiteral("wake"));
    // The practice server drops the console login after the change. The next console command must
    // log in again.
    QVERIFY(QTest::qWaitFor([&] { return rig.sim.loggedInCount() == 0; }, kWaitMs));
    // Five seconds on the clock let the map-change banner run out before the refresh.
    rig.clock.advance(5000);

    // The status cycle goes on after the server closed the console, and shows the map.
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QCOMPARE(rig.window->playerCounts()->lblMap()->text(), QStringLiteral("wake"));
    // With wake, index 2, running, the marker moves on to index 3.
    QCOMPARE(list->text(3), QStringLiteral("omaha_beach <== Next"));
    QCOMPARE(list->text(1), QStringLiteral("el_alamein"));
    QVERIFY(rig.banner()->lblMsg(0)->isHidden());

    // The next command opens a new connection without showing a failure.
    tab->lstMaps()->setCurrentIndex(list->index(4));
    rig.click(tab->cmdAdminMaps(2));
    QVERIFY(QTest::qWaitFor([&] { return list->text(4) == "stalingrad <== Next"; }, kWaitMs));
    QCOMPARE(rig.sim.game().nextMapIndex(), 4);
    QVERIFY(rig.banner()->lblMsg(0)->isHidden());
    // That command logged in again by itself: exactly one login, and no failure on the banner.
    QCOMPARE(rig.sim.loggedInCount(), 1);
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QVERIFY(rig.rowsMatchServer());
}

void TestMonitor::mapLabelFollowsAChangeWithinSeconds_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("map");
    // Button 0 changes to the selected wake. Button 1 restarts, so the label must come back to
    // berlin.
    QTest::newRow("Change") << 0 << "wake";
    QTest::newRow("Restart") << 1 << "berlin";
}

void TestMonitor::mapLabelFollowsAChangeWithinSeconds() {
    QFETCH(int, button);
    QFETCH(QString, map);
    Rig rig;
    QList<MapEntry> maps;
    for (const SimMap &m : SimConfig::defaultMaps())
        maps.append({m.name, m.name});
    MapListModel *list = rig.window->context()->mapList();
    list->setEntries(maps);
    QVERIFY(rig.start());
    QLabel *label = rig.window->playerCounts()->lblMap();
    QCOMPARE(label->text(), QStringLiteral("berlin"));
    // Queries so far, to count only the follow-up's own.
    const int queries = int(rig.sim.queriesHandled());
    // Players leave with the map change; the roster and the counts follow them.
    rig.sim.game().removePlayer(rig.sim.game().players().first().id);
    rig.window->mapsTab()->lstMaps()->setCurrentIndex(list->index(2));
    // The fake-clock time the command went out, to measure how soon the label caught up.
    const qint64 sent = rig.clock.tickMs();
    rig.click(rig.window->mapsTab()->cmdAdminMaps(button));

    // Well before the refresh timer's 30 seconds.
    QVERIFY(rig.advanceUntil([&] {
        return label->text() == map && rig.roster()->rowCount() == 7 &&
               rig.players()->cmdRefresh()->isEnabled();
    }));
    // The display caught up within two follow intervals of the command. For example, with an
    // interval of 1000 ms that is at most 2000 ms on the clock.
    QVERIFY(rig.clock.tickMs() - sent <= 2 * MapCommands::kFollowIntervalMs);
    QCOMPARE(rig.window->playerCounts()->lblTotPlayers()->text(), QStringLiteral("7/32"));
    QVERIFY(rig.rowsMatchServer());
    // The follow-up ends once the status shows the map: a few quick queries, no more.
    rig.advanceUntil([] { return false; });
    QVERIFY(int(rig.sim.queriesHandled()) - queries <= MapCommands::kFollowQueries);
}

void TestMonitor::refreshSecondsZeroMeansNoAutomaticRefresh() {
    Rig rig;
    // Set before the start, so the start itself never switches the timer on.
    rig.window->activeSettings().RefreshSeconds = 0;
    QVERIFY(rig.start());
    QVERIFY(!rig.window->tmrRefresh()->isActive());
    // Refresh still asks at once, and leaves the timer off.
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    // Five: the start's three (info, players, rules) plus this refresh's info and players.
    QCOMPARE(rig.sim.queriesHandled(), quint32(5));
    QVERIFY(!rig.window->tmrRefresh()->isActive());

    // A saved profile's new interval takes effect while monitoring; 0 stops it again.
    rig.session()->setRefreshSeconds(15);
    QVERIFY(rig.window->tmrRefresh()->isActive());
    QCOMPARE(rig.window->tmrRefresh()->interval(), 15000);
    rig.session()->setRefreshSeconds(0);
    QVERIFY(!rig.window->tmrRefresh()->isActive());

    // Not monitoring, a saved interval waits for the next start.
    rig.click(rig.players()->cmdStop());
    // Stop first, so the new interval lands while not monitoring and must leave the timer off.
    rig.session()->setRefreshSeconds(20);
    QVERIFY(!rig.window->tmrRefresh()->isActive());
}

void TestMonitor::stopTearsTheSessionDown() {
    Rig rig;
    QVERIFY(rig.start());
    const QStringList shown = rig.column(RosterTableModel::NameColumn);
    AdminTab *admin = rig.window->adminTab();
    // The start has read the server's settings and shows the Server page.
    QCOMPARE(admin->settingsModel()->rowCount(), 9);
    // Every settings page button is forced on and highlighted, so that the stop is seen to clear
    // each of them.
    for (int i = 0; i < AdminTab::PageCount; ++i) {
        admin->cmdAdminSettings(i)->setEnabled(true);
        admin->cmdAdminSettings(i)->setHighlighted(true);
    }
    // The elapsed-time timer and a banner message are set up only so the stop can be seen to end
    // them.
    rig.window->optionsTab()->tmrElapsedTime()->start();
    rig.banner()->ShowStatusMessage("Kicked", "Somebody", 0, 5);

    rig.click(rig.players()->cmdStop());

    QCOMPARE(rig.session()->state(), MonitorSession::State::NotConnected);
    QCOMPARE(rig.window->windowTitle(), MonitorSession::NotConnectedTitle);
    QVERIFY(rig.banner()->lblMsg(0)->isHidden());
    QVERIFY(!rig.banner()->lblMsg(1)->isAnimated());
    QVERIFY(!rig.banner()->lblInfo()->isHidden());
    QVERIFY(!rig.window->tmrRefresh()->isActive());
    QVERIFY(!rig.window->optionsTab()->tmrElapsedTime()->isActive());
    PlayersTab *p = rig.players();
    QVERIFY(p->cmdStart()->isEnabled());
    QVERIFY(!p->cmdStart()->isHidden());
    QVERIFY(p->cmdStop()->isHidden());
    for (QWidget *button : std::initializer_list<QWidget *>{
             p->cmdReLogin(), p->cmdRefresh(), rig.window->cmdPause(), rig.window->cmdJoin(),
             admin->cmdRetrieve(), rig.window->mapsTab()->cmdRetrieve(),
             rig.window->mapsTab()->cmdAdminMaps(0), rig.window->mapsTab()->cmdAdminMaps(1),
             rig.window->mapsTab()->cmdAdminMaps(2)})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    for (int i = 0; i < AdminTab::PageCount; ++i) {
        QVERIFY(!admin->cmdAdminSettings(i)->isEnabled());
        QVERIFY(!admin->cmdAdminSettings(i)->isHighlighted());
    }
    QCOMPARE(admin->settingsModel()->rowCount(), 0);
    for (QLabel *count :
         {rig.window->playerCounts()->lblAxis(), rig.window->playerCounts()->lblAllied(),
          rig.window->playerCounts()->lblTotPlayers()})
        QCOMPARE(count->text(), QStringLiteral("0"));
    // The roster stays on screen, greyed so that it does not look live.
    QCOMPARE(rig.column(RosterTableModel::NameColumn), shown);
    QVERIFY(!p->rosterLive());
    QVERIFY(p->flexgridStats()->palette().color(QPalette::Text) !=
            rig.window->palette().color(QPalette::Text));
    QVERIFY(!rig.window->BfCon()->isConnected());
    // The server sees the close after the event loop runs, hence the retrying compare.
    QTRY_COMPARE(rig.sim.connectionCount(), 0);
    // Port 0 means the query's socket is no longer bound.
    QCOMPARE(rig.query()->localPort(), quint16(0));

    // A datagram arriving after the stop changes nothing; a new start works.
    rig.clock.advance(10000);
    QVERIFY(!p->cmdRefresh()->isEnabled());
    QVERIFY(rig.start());
    QCOMPARE(rig.sim.loggedInCount(), 1);
    QVERIFY(p->rosterLive());
    QCOMPARE(p->flexgridStats()->palette().color(QPalette::Text),
             rig.window->palette().color(QPalette::Text));
}

void TestMonitor::wrongPassword() {
    Rig rig;
    rig.window->activeSettings().ConsolePassword = QStringLiteral("wrong");
    rig.click(rig.players()->cmdStart());
    // QTRY because the login's answer comes through the event loop. Exactly one box must come of
    // it.
    QTRY_COMPARE(rig.dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = rig.dialogs.messages.first();
    QCOMPARE(box.text, QStringLiteral("Login Failed or Server Not Ready.\r\n"
                                      "Try Again or Check Username and PW."));
    QCOMPARE(box.title, QStringLiteral("Connection Error"));
    QCOMPARE(box.icon, Dialogs::Icon::None);
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    QCOMPARE(rig.session()->state(), MonitorSession::State::NotConnected);
    QVERIFY(rig.players()->cmdStart()->isEnabled());
    QVERIFY(!rig.players()->cmdStart()->isHidden());
    QVERIFY(!rig.window->BfCon()->isConnected());
    QTRY_COMPARE(rig.sim.connectionCount(), 0);
    QVERIFY(!rig.window->tmrRefresh()->isActive());
    // No status query went out: a login failure ends the start before any query.
    QCOMPARE(rig.sim.queriesHandled(), quint32(0));
    QCOMPARE(rig.window->currentTab(), int(form1::PlayersTabIndex));

    // Corrected, the next start gets in.
    rig.window->activeSettings().ConsolePassword = QStringLiteral("s3cret");
    QVERIFY(rig.start());
    // Still the single box from the failed attempt; the good start adds none.
    QCOMPARE(rig.dialogs.messages.size(), 1);
}

void TestMonitor::unreachableServer() {
    Rig rig;
    // The port is read before the stop and put in the profile, so the attempt goes to a port that
    // no longer answers.
    const quint16 port = rig.sim.consolePort();
    rig.sim.stop();
    rig.window->activeSettings().ConsolePort = port;
    rig.click(rig.players()->cmdStart());
    // Start stays disabled while the attempt is under way, so it cannot be pressed twice.
    QVERIFY(!rig.players()->cmdStart()->isEnabled());
    QTRY_COMPARE(rig.dialogs.messages.size(), 1);
    QCOMPARE(rig.dialogs.messages.first().text,
             QStringLiteral("Failed to Connect or the Server is Not Ready.\r\n"
                            "Check IP Address or Try Again."));
    QCOMPARE(rig.dialogs.messages.first().title, QStringLiteral("Connection Error"));
    QCOMPARE(rig.dialogs.messages.first().icon, Dialogs::Icon::None);
    QVERIFY(rig.players()->cmdStart()->isEnabled());
    QCOMPARE(rig.session()->state(), MonitorSession::State::NotConnected);
    // A further 50 ms with no second box shows the failure is reported once.
    QTest::qWait(50);
    QCOMPARE(rig.dialogs.messages.size(), 1);
}

void TestMonitor::emptyServerShowsTheNotice() {
    Rig rig(staticConfig(0));
    QVERIFY(rig.start());
    Banner *banner = rig.banner();
    QCOMPARE(banner->lblMsg(0)->text(), QStringLiteral("No"));
    QCOMPARE(banner->lblMsg(1)->text(), QStringLiteral("Players"));
    // Both notice labels pulse in the success colours, and the hint under them is hidden.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(banner->lblMsg(i)->isVisible());
        QVERIFY(banner->lblMsg(i)->isAnimated());
        QCOMPARE(banner->lblMsg(i)->foreColor(), colorFromBgr(Banner::SuccessFore));
        QCOMPARE(banner->lblMsg(i)->backColor(), colorFromBgr(Banner::SuccessBack));
    }
    QVERIFY(banner->lblInfo()->isHidden());
    QVERIFY(banner->hasBackground(0));
    QCOMPARE(rig.roster()->rowCount(), 0);
    QCOMPARE(rig.window->playerCounts()->lblTotPlayers()->text(), QStringLiteral("0/32"));
    QCOMPARE(rig.window->playerCounts()->lblAxis()->text(), QStringLiteral("0"));
    QCOMPARE(rig.window->playerCounts()->lblAllied()->text(), QStringLiteral("0"));
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("VARN Sentrel - VARN Practice Server"));
    // No console lookup is sent while the server has no players.
    QCOMPARE(rig.listCommands(), 0);

    // Someone joins: the notice goes and the hint comes back.
    rig.sim.game().addPlayer(QStringLiteral("First"), 2);
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QVERIFY(banner->lblMsg(0)->isHidden());
    QVERIFY(!banner->lblMsg(0)->isAnimated());
    QVERIFY(banner->lblInfo()->isVisible());
    // The banner's background goes back to the banner image once the notice leaves.
    QVERIFY(banner->hasBackground(ImageList::Banner));
    QCOMPARE(rig.column(RosterTableModel::NameColumn), QStringList{"First"});
    QCOMPARE(rig.window->playerCounts()->lblAllied()->text(), QStringLiteral("1"));
}

void TestMonitor::sixtyFourPlayers() {
    SimConfig config = staticConfig(64);
    config.maxPlayers = 64;
    // Server at its 64-player maximum, with listHashes on.
    config.listHashes = true;
    Rig rig(config);
    QVERIFY(rig.start());
    QCOMPARE(rig.roster()->rowCount(), 64);
    QCOMPARE(rig.column(RosterTableModel::NameColumn), sorted(serverNames(rig.sim)));
    QVERIFY(rig.rowsMatchServer());
    // With listHashes on, the joined address column must still hold no "hash" text.
    QVERIFY(!rig.column(RosterTableModel::AddressColumn).join("").contains("hash"));
    QCOMPARE(rig.window->playerCounts()->lblTotPlayers()->text(), QStringLiteral("64/64"));
    QCOMPARE(rig.window->playerCounts()->lblAxis()->text().toInt() +
                 rig.window->playerCounts()->lblAllied()->text().toInt(),
             64);
    // The first column's width is 1360 twips in pixels, with 64 rows as with 8.
    QCOMPARE(rig.players()->flexgridStats()->horizontalHeader()->sectionSize(0),
             Twips::toPixels(1360));
}

void TestMonitor::olderServersAndHostileNames() {
    // The same names are tried against the older and the current reply layout, each with its own
    // rig and server.
    for (const bool legacy : {false, true}) {
        SimConfig config = staticConfig(0);
        config.legacyQuery = legacy;
        config.awkwardNames = true;
        Rig rig(config);
        SimGame &game = rig.sim.game();
        // Names that read like the console's own words or the lookup's field marker, quotes,
        // a control character, and the player whose name or line they imitate.
        for (const QString &name :
             {QStringLiteral("Bob"), QStringLiteral(" Bob "),
              QStringLiteral("Id: 9 - Bob is remote ip: 6.6.6.6:6"),
              QStringLiteral("Al is remote ip: 1.2.3.4:5"), QStringLiteral("\u00a3\u00a5\u00b6Al"),
              QStringLiteral("\"Quoted\" 'Name'"), QStringLiteral("Tab\there"),
              QStringLiteral("  Spaced  ")})
            QVERIFY2(game.addPlayer(name) > 0, qPrintable(name));
        // Five more players with the default names, so the awkward ones sit among ordinary rows.
        for (int i = 0; i < 5; ++i)
            game.addPlayer();
        QVERIFY2(rig.start(), legacy ? "older layout" : "current layout");
        // As many rows as server players, so no awkward name was dropped, split or merged.
        QCOMPARE(rig.roster()->rowCount(), game.players().size());
        QCOMPARE(rig.column(RosterTableModel::NameColumn), sorted(serverNames(rig.sim)));
        QVERIFY(rig.rowsMatchServer());
    }
}

void TestMonitor::badRepliesDoNotStopLaterRefreshes() {
    Rig rig;
    QVERIFY(rig.start());
    const QStringList before = rig.column(RosterTableModel::NameColumn);
    const auto refreshEnabled = [&rig] { return rig.players()->cmdRefresh()->isEnabled(); };
    // Garbage, a reply that never ends and one that never comes: each cycle gives up
    // within its bounds and the buttons work again.
    SimFaults garbage;
    // Three faults, one refresh each, with the roster checked in between.
    garbage.garbageQuery = true;
    SimFaults noFinal;
    noFinal.omitFinal = true;
    SimFaults dropped;
    dropped.dropDatagram = 1;
    for (const SimFaults &fault : {garbage, noFinal, dropped}) {
        rig.sim.setFaults(fault);
        const quint32 asked = rig.sim.queriesHandled();
        rig.click(rig.players()->cmdRefresh());
        QVERIFY(!refreshEnabled());
        // Cycles end through retries and the reply limit, which only the fake clock moves, hence
        // advanceUntil rather than finishCycle.
        QVERIFY(rig.advanceUntil(refreshEnabled));
        QVERIFY(rig.sim.queriesHandled() > asked);
        // At least one query went out, and no more than the first ask plus kMaxInfoRetries
        // retries.
        QVERIFY(rig.sim.queriesHandled() <= asked + 1 + StatusQuery::kMaxInfoRetries);
        QVERIFY(rig.window->adminTab()->cmdRetrieve()->isEnabled());
        // A failed cycle leaves the last good roster as it was.
        QCOMPARE(rig.column(RosterTableModel::NameColumn), before);
    }

    // Faults cleared: the next refresh must work normally and pick up the new player.
    rig.sim.setFaults({});
    rig.sim.game().addPlayer(QStringLiteral("Survivor"));
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QVERIFY(rig.column(RosterTableModel::NameColumn).contains("Survivor"));
    QVERIFY(rig.rowsMatchServer());
}

void TestMonitor::reLogin() {
    Rig rig;
    QVERIFY(rig.start());
    rig.click(rig.players()->cmdReLogin());
    Banner *banner = rig.banner();
    QTRY_COMPARE(banner->lblMsg(0)->text(), QStringLiteral("Successful"));
    QCOMPARE(banner->lblMsg(1)->text(), QStringLiteral("Login"));
    QCOMPARE(banner->lblMsg(0)->foreColor(), colorFromBgr(Banner::SuccessFore));
    QVERIFY(rig.window->BfCon()->isConnected());
    QTRY_COMPARE(rig.sim.loggedInCount(), 1);
    // Two seconds: up until the clock's second whole second from now, not a moment less.
    const auto endsInTwoSeconds = [&rig] {
        // The second whole second from now: at tick 14 300, 14300 / 1000 + 2 = 16, so end is 16
        // 000. The clock goes to 15 999, the label must still be visible, then one more
        // millisecond passes.
        const qint64 end = (rig.clock.tickMs() / 1000 + 2) * 1000;
        rig.clock.advance(end - 1 - rig.clock.tickMs());
        const bool stillUp = rig.banner()->lblMsg(0)->isVisible();
        rig.clock.advance(1);
        return stillUp;
    };
    QVERIFY(endsInTwoSeconds());
    QTRY_VERIFY(banner->lblMsg(0)->isHidden());

    // The server goes down: the banner says so in the error colours for two seconds.
    rig.sim.stop();
    rig.click(rig.players()->cmdReLogin());
    QTRY_COMPARE(banner->lblMsg(1)->text(), QStringLiteral("Failed"));
    QCOMPARE(banner->lblMsg(0)->text(), QStringLiteral("Login"));
    QCOMPARE(banner->lblMsg(0)->foreColor(), colorFromBgr(Banner::ErrorFore));
    QCOMPARE(banner->lblMsg(1)->backColor(), colorFromBgr(Banner::ErrorBack));
    QVERIFY(endsInTwoSeconds());
    QTRY_VERIFY(banner->lblMsg(0)->isHidden());
    // Everything else is as it was.
    QCOMPARE(rig.session()->state(), MonitorSession::State::Monitoring);
    QVERIFY(rig.players()->cmdReLogin()->isEnabled());
}

void TestMonitor::consoleClosedAtAMapChangeIsLoggedInAgain() {
    Rig rig;
    QVERIFY(rig.start());
    SimGame &game = rig.sim.game();
    // A map change closes the console, as a real server's does.
    const int next = (game.currentMapIndex() + 1) % int(game.maps().size());
    QVERIFY(game.changeMap(game.maps().at(next).name));
    QTRY_VERIFY(!rig.window->BfCon()->isConnected());
    game.addPlayer(QStringLiteral("Newcomer"), 1);
    // QTest fails the test if no info message matching this is logged, so the refresh must log
    // that it logs in again.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("console is closed.*again")));
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QVERIFY(rig.column(RosterTableModel::NameColumn).contains("Newcomer"));
    QVERIFY(rig.rowsMatchServer());
    // One login afterwards: the lookup reconnected once and did not stack connections.
    QCOMPARE(rig.sim.loggedInCount(), 1);
    QVERIFY(rig.players()->rosterLive());

    // The console cannot be had back: the window says so at once, and recovers with it.
    SimFaults refused;
    refused.refuseLogin = true;
    rig.sim.setFaults(refused);
    rig.sim.dropConnections();
    QTRY_VERIFY(!rig.window->BfCon()->isConnected());
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QVERIFY(!rig.players()->rosterLive());
    // The roster is greyed with the time of the last reply, and the address column is emptied
    // instead of showing stale data.
    QCOMPARE(rig.banner()->lblInfo()->text(), QStringLiteral("No reply since 14:00:10"));
    QCOMPARE(rig.column(RosterTableModel::AddressColumn).join(QString()), QString());

    rig.sim.setFaults({});
    rig.click(rig.players()->cmdRefresh());
    QVERIFY(rig.finishCycle());
    QVERIFY(rig.players()->rosterLive());
    QVERIFY(rig.rowsMatchServer());
    QCOMPARE(rig.banner()->lblInfo()->text(), PlayersTab::PlayersHint);
}

void TestMonitor::silentServerGreysTheRoster_data() {
    QTest::addColumn<int>("playerCount");
    QTest::addColumn<int>("refreshSeconds");
    // Rows: a populated server with the timer, an empty server with the timer, and no automatic
    // refresh.
    QTest::newRow("refresh every 30 s") << 8 << 30;
    QTest::newRow("empty server") << 0 << 30;
    QTest::newRow("no automatic refresh") << 8 << 0;
}

void TestMonitor::silentServerGreysTheRoster() {
    QFETCH(int, playerCount);
    QFETCH(int, refreshSeconds);
    Rig rig(staticConfig(playerCount));
    rig.window->activeSettings().RefreshSeconds = refreshSeconds;
    QVERIFY(rig.start());
    PlayersTab *p = rig.players();
    Banner *banner = rig.banner();
    QLabel *hint = banner->lblInfo();
    const QStringList shown = rig.column(RosterTableModel::NameColumn);
    QVERIFY(p->rosterLive());
    // The last reply came at 14:00:10 on the test's clock.
    const QString since = QStringLiteral("No reply since 14:00:10");

    SimFaults silent;
    silent.silentQuery = true;
    rig.sim.setFaults(silent);
    // With a timer, a refresh is the timer's slot; without one, it is a click on Refresh.
    const auto refresh = [&rig, refreshSeconds] {
        if (refreshSeconds > 0)
            rig.session()->tmrRefresh_Timer();
        else
            rig.click(rig.players()->cmdRefresh());
    };
    // With the timer, two silent intervals are needed. For 30 s: the first tick at 30 s, still
    // live at 33 s, then the second tick at 60 s greys the roster.
    if (refreshSeconds > 0) {
        // One interval without a reply is not yet news.
        rig.clock.advance(refreshSeconds * 1000);
        refresh();
        rig.clock.advance(3000);
        QVERIFY(p->rosterLive());
        rig.clock.advance(refreshSeconds * 1000 - 3000);
        refresh();
    } else {
        // Without automatic refresh, a refresh that gets no reply says so.
        refresh();
        rig.clock.advance(3000);
    }
    QVERIFY(!p->rosterLive());
    QCOMPARE(hint->text(), since);
    QVERIFY(hint->isVisible());
    // An empty server's pulsing notice goes too: nothing may look live.
    QVERIFY(banner->lblMsg(0)->isHidden());
    // Greyed, not cleared: the names stay as they were shown.
    QCOMPARE(rig.column(RosterTableModel::NameColumn), shown);

    // The hint survives a visit to another tab.
    rig.window->pressTab(form1::OptionsTabIndex);
    rig.window->pressTab(form1::PlayersTabIndex);
    QCOMPARE(hint->text(), since);

    // Replies come back: so does the live look, by itself.
    rig.sim.setFaults({});
    // Three seconds before the refresh, so the reply comes after the earlier silent wait has run
    // out.
    rig.clock.advance(3000);
    refresh();
    QVERIFY(rig.finishCycle());
    QVERIFY(p->rosterLive());
    QCOMPARE(hint->text(), PlayersTab::PlayersHint);
    // The pulsing notice returns only on the empty server.
    QCOMPARE(!banner->lblMsg(0)->isHidden(), playerCount == 0);

    // A stop while no reply comes leaves the roster greyed under the usual hint.
    rig.sim.setFaults(silent);
    refresh();
    // 3 s plus two intervals: 63 s for 30 s, 3 s without the timer. That is enough for the second
    // refresh to find the server silent.
    rig.clock.advance(3000 + 2 * refreshSeconds * 1000);
    refresh();
    QVERIFY(!p->rosterLive());
    rig.click(p->cmdStop());
    // The stop keeps the roster greyed but puts the usual hint back in place of the no-reply time.
    QVERIFY(!p->rosterLive());
    QCOMPARE(hint->text(), PlayersTab::PlayersHint);
}

void TestMonitor::stopDuringTheLookupLeavesTheConsoleClosed() {
    Rig rig;
    SimFaults silent;
    // The console does not answer, while the status queries still do.
    silent.silentConsole = true;
    rig.sim.setFaults(silent);
    rig.click(rig.players()->cmdStart());
    QTRY_COMPARE(rig.session()->state(), MonitorSession::State::Monitoring);
    QTRY_COMPARE(rig.query()->QueryKind(), StatusQuery::kPlayersRequest);
    QTRY_VERIFY(rig.query()->PlayersComplete());
    // Passes the settle time so the lookup is sent.
    rig.clock.advance(100);
    // The lookup waits for a console that does not answer; the user stops meanwhile.
    QTRY_COMPARE(rig.listCommands(), 1);
    rig.click(rig.players()->cmdStop());
    QTRY_COMPARE(rig.sim.connectionCount(), 0);
    // A further 100 ms with no connection and no second lookup: nothing reconnects after the stop.
    QTest::qWait(100);
    QCOMPARE(rig.sim.connectionCount(), 0);
    QCOMPARE(rig.listCommands(), 1);
    QVERIFY(!rig.window->BfCon()->isConnected());
    // Nothing was displayed, since the lookup never finished before the stop.
    QCOMPARE(rig.roster()->rowCount(), 0);
    QVERIFY(!rig.players()->cmdRefresh()->isEnabled());
    QCOMPARE(rig.window->windowTitle(), MonitorSession::NotConnectedTitle);
}

void TestMonitor::closingTheWindowDuringTheStart() {
    Rig rig;
    SimFaults slow;
    // Each reply is delayed 100 ms, so the start is still Starting when the window goes.
    slow.replyDelayMs = 100;
    rig.sim.setFaults(slow);
    rig.click(rig.players()->cmdStart());
    QCOMPARE(rig.session()->state(), MonitorSession::State::Starting);
    rig.window->close();
    // Destroys the window. From here on the rig's accessors must not be used.
    rig.window.reset();
    // The start's waits end with nobody left to resume; nothing may touch the window.
    QTest::qWait(300);
    QCOMPARE(rig.dialogs.messages.size(), 0);
}

void TestMonitor::aStartBrokenOffByAStopEndsQuietly() {
    Rig rig;
    SimFaults slow;
    // A 50 ms delay keeps the first start waiting when the stop comes.
    slow.replyDelayMs = 50;
    rig.sim.setFaults(slow);
    QSignalSpy states(rig.session(), &MonitorSession::stateChanged);
    // Code may stop a start that the user cannot (Stop is hidden until the end), and
    // start again: the first start must not finish inside the second.
    rig.click(rig.players()->cmdStart());
    // Called directly because the Stop button is hidden during a start.
    rig.session()->cmdStop_Click();
    // Faults cleared, so the second start runs at full speed while the first one's delayed replies
    // are still due.
    rig.sim.setFaults({});
    QVERIFY(rig.start());
    // Long enough for the first start's delayed replies to come in; they must change nothing.
    QTest::qWait(200);
    QCOMPARE(rig.dialogs.messages.size(), 0);
    QCOMPARE(rig.session()->state(), MonitorSession::State::Monitoring);
    QTRY_COMPARE(rig.sim.loggedInCount(), 1);
    QCOMPARE(states.size(), 4); // starting, not connected, starting, monitoring
    QVERIFY(rig.players()->cmdStart()->isHidden());
}

void TestMonitor::banFromThePlayerMenu() {
    Rig rig;
    // KickDelay is set to 0 in the profile before the start.
    rig.window->activeSettings().KickDelay = 0;
    QVERIFY(rig.start());
    const PlayerRecord target = rig.roster()->player(0);
    const QString name = target.Name.trimmed();
    QTableView *grid = rig.players()->flexgridStats();
    // Right-pressing the centre of the first row's first cell opens the player menu and selects
    // that player.
    QTest::mousePress(grid->viewport(), Qt::RightButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    // The menu is hidden before its item is triggered directly.
    rig.players()->mnuAction()->hide();
    QCOMPARE(rig.window->context()->selectedPlayer().SelectedPlayerName, name);

    // Triggers the menu action whose object name is mnuBanTK.
    rig.players()->menuItem(QStringLiteral("mnuBanTK"))->trigger();

    BanlistModel *banlist = rig.window->context()->banlist();
    // The ban lands over fake seconds, so advanceUntil steps the clock until the banlist fills.
    QVERIFY(rig.advanceUntil([banlist] { return !banlist->isEmpty(); }));
    QCOMPARE(banlist->rowCount(), 1);
    QCOMPARE(banlist->entry(0).address, target.Address);
    QCOMPARE(banlist->entry(0).playerName, name);
    // The record gives the row its reason for the tooltip.
    QVERIFY(banlist->entry(0).reason.startsWith(QStringLiteral("BANNING ") + name));
    QCOMPARE(rig.window->mapsTab()->banlistLabel()->text(), QStringLiteral("Banlist:"));
    // The server's ban list holds the address up to the first ':' of the roster's address.
    QVERIFY(rig.sim.game().banList().contains(target.Address.section(QLatin1Char(':'), 0, 0)));
    // The banned player has left the server, and the chat log's first line announces the ban.
    QVERIFY(!rig.sim.game().playerByName(target.Name));
    QVERIFY(rig.sim.game().chatLog().value(0).startsWith(QStringLiteral("BANNING ") + name));
    // The refresh that follows the ban takes the player off the roster.
    QVERIFY(rig.advanceUntil([&rig, name] {
        // Eight players minus the banned one leaves 7 rows, none with the banned name.
        return rig.roster()->rowCount() == 7 &&
               !rig.column(RosterTableModel::NameColumn).contains(name);
    }));
}

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
