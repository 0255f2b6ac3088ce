// The roster's right-click and the player menu, the custom message panel and the banlist
// menu offscreen, on the two tabs with a context whose console talks to the practice
// server in this process.
#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "console/bfcp.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "status/rostertablemodel.h"
#include "support/bannerhost.h"
#include "support/fakeclock.h"
#include "support/fakedialogs.h"
#include "support/practice.h"
#include "support/statusfixtures.h"
#include "ui/actionbutton.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/banlistmenu.h"
#include "ui/banner.h"
#include "ui/imagelist.h"
#include "ui/layout.h"
#include "ui/mapstab.h"
#include "ui/picturebox.h"
#include "ui/playermenu.h"
#include "ui/playerstab.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "util/consolelog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using namespace std::chrono_literals;
using StatusFixtures::player;

namespace {

// The address the console is aimed at and then opened against, for the practice server in this
// process.
const QHostAddress kHost(QStringLiteral("127.0.0.44"));

// Keeps, in order, each line appended to the console log that the context is given in Rig.
struct RecordingLog final : ConsoleLog {
    QStringList lines;
    void appendLine(const QString &line) override { lines << line; }
};

// Reason texts for keys 1 to 3, read by the lambda passed to PlayerMenu at index k - 1. The third
// reason is empty, so a composed text for it ends in the prefix's trailing space; at() throws for
// any other key.
const std::array<QString, 3> kMessages{QStringLiteral("for TeamKilling!!!\r\n"),
                                       QStringLiteral("Please Don't Shoot your \r\nTeammates "
                                                      "Vehicles!!!\r\n"),
                                       QString()};

// Builds one ServerContext over the fake clock and dialogs, the Players and Maps tabs on the
// BannerHost widget, and the action and menu objects over them. players and maps are created with
// host as parent, so Qt deletes them, not Rig.
struct Rig {
    SimServer sim{config()};
    FakeClock clock{10000};
    FakeDialogs dialogs;
    Environment env;
    ActiveSettings settings;
    std::unique_ptr<ServerContext> context;
    BannerHost ui{&clock};
    QWidget &host = ui.host;
    Banner *banner = ui.banner;
    PlayersTab *players;
    MapsTab *maps;
    RecordingLog log;
    std::unique_ptr<PlayerActions> actions;
    std::unique_ptr<PlayerMenu> menu;
    std::unique_ptr<BanlistMenu> banlistMenu;

    Rig() {
        clock.setAutoAdvance(true);
        env.clock = &clock;
        env.dialogs = &dialogs;
        // Set before the context is built from these settings.
        settings.KickDelay = 0;
        context = std::make_unique<ServerContext>(env, settings);
        players = new PlayersTab(&host);
        players->setUpRosterGrid();
        maps = new MapsTab(&host, *context->mapList(), *context->banlist());
        maps->setUpBanlistGrid();
        // The banlist panel stays hidden unless a test shows it, as banlistMenu does.
        maps->panel()->hide();
        context->setBanner(banner);
        context->setConsoleLog(&log);
        actions = std::make_unique<PlayerActions>(*context, *banner);
        menu = std::make_unique<PlayerMenu>(*context, *players, *actions,
                                            [](int k) { return kMessages.at(k - 1); });
        banlistMenu = std::make_unique<BanlistMenu>(*maps, *actions);
        // Aims the context's console at kHost; open connects it to the simulated server only in
        // the tests that send chat.
        Practice::aim(*context->BfCon(), kHost, 100ms);
        host.show();
    }
    static SimConfig config() { return Practice::config(0); }
    bool open() { return Practice::open(sim, *context->BfCon(), kHost); }
    // After sorting, rows 0, 1 and 2 hold Alpha, Bravo and Charlie, the rows the tests below
    // press.
    void fill(const Roster &roster) {
        players->rosterModel()->FillRosterGrid(roster);
        players->rosterModel()->SortRosterGrid();
    }
    QAction *item(const char *name) const { return players->menuItem(QString::fromLatin1(name)); }
    // Finds the named submenu under mnuAction and reads whether its menu action is enabled.
    bool submenuEnabled(const char *name) const {
        return players->mnuAction()
            ->findChild<QMenu *>(QString::fromLatin1(name))
            ->menuAction()
            ->isEnabled();
    }
    // A press on the roster at the middle of a row, or at a y below the rows.
    void pressRoster(Qt::MouseButton button, int row, int y = -1) {
        // With y below 0, presses the centre of the row's first cell; otherwise presses at x 10
        // and the given y. The menu a press opens is hidden again afterwards.
        QTableView *grid = players->flexgridStats();
        const QPoint at =
            y >= 0 ? QPoint(10, y) : grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mousePress(grid->viewport(), button, {}, at);
        players->mnuAction()->hide();
    }
};

// Alpha's name has surrounding spaces, to test trimming; Bravo's id of -1 means no console id;
// Charlie's name keeps its double quotes in composed texts.
Roster threePlayers() {
    return {player(QStringLiteral("  Alpha  "), 3, 0, 0, 0, 1, QStringLiteral("10.0.0.1:1001"), 4),
            player(QStringLiteral("Bravo"), 2, 0, 0, 0, 2, QStringLiteral("10.0.0.2:1002"), -1),
            player(QStringLiteral("Charlie \"C\" Doe"), 1, 0, 0, 0, 1,
                   QStringLiteral("10.0.0.3:1003"), 9)};
}

} // namespace

class TestPlayerMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::prepare(); }
    void rightClickSelectsThePlayer();
    void pressesThatSelectNobody_data();
    void pressesThatSelectNobody();
    void playerWithoutConsoleId();
    void composedTexts_data();
    void composedTexts();
    void warnReachesTheChat();
    void customPanel_data();
    void customPanel();
    void banlistMenu();
    void bannerCountdown_data();
    void bannerCountdown();
};

// A right-click on row 0 selects Alpha with the name trimmed, id 4 and address, and hides the
// custom panel. InstaKick's caption takes the name, and mnuIP shows the address, disabled.
void TestPlayerMenu::rightClickSelectsThePlayer() {
    Rig rig;
    rig.fill(threePlayers());
    rig.players->pctCust()->show();
    rig.pressRoster(Qt::RightButton, 0);
    const SelectedPlayer &s = rig.context->selectedPlayer();
    QCOMPARE(s.SelectedPlayerName, QStringLiteral("Alpha"));
    QCOMPARE(s.SelectedPlayerId, qint16(4));
    QCOMPARE(s.SelectedPlayerAddress, QStringLiteral("10.0.0.1:1001"));
    QVERIFY(rig.players->pctCust()->isHidden());
    QCOMPARE(rig.item("mnuInstaKick")->text(), QStringLiteral("InstaKick Alpha"));
    QCOMPARE(rig.item("mnuIP")->text(), QStringLiteral("10.0.0.1:1001"));
    QVERIFY(!rig.item("mnuIP")->isEnabled());
    QVERIFY(rig.item("mnuInstaKick")->isEnabled());
    for (const char *sub : {"mnuWarn", "mnuKick", "mnuBan"})
        QVERIFY(rig.submenuEnabled(sub));
}

// Three presses that select nobody: a right-click below the rows, a right-click on an empty
// roster, and a left-click on a row.
void TestPlayerMenu::pressesThatSelectNobody_data() {
    QTest::addColumn<bool>("withPlayers");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::newRow("below the last row") << true << 400 << int(Qt::RightButton);
    QTest::newRow("empty roster") << false << 5 << int(Qt::RightButton);
    QTest::newRow("left button on a player") << true << 5 << int(Qt::LeftButton);
}

void TestPlayerMenu::pressesThatSelectNobody() {
    QFETCH(bool, withPlayers);
    QFETCH(int, y);
    QFETCH(int, button);
    Rig rig;
    // A selection set beforehand, to show that these presses leave it as it was.
    rig.context->selectedPlayer() = {QStringLiteral("Earlier"), 2, QStringLiteral("10.9.9.9")};
    if (withPlayers)
        rig.fill(threePlayers());
    rig.players->pctCust()->show();
    // The handler is called directly; it returns false and the menu stays hidden.
    QVERIFY(!rig.menu->flexgridStats_MouseDown(Qt::MouseButton(button), QPoint(10, y), {}));
    QVERIFY(rig.players->pctCust()->isHidden());
    QCOMPARE(rig.context->selectedPlayer().SelectedPlayerName, QStringLiteral("Earlier"));
    QVERIFY(!rig.players->mnuAction()->isVisible());
}

// Pressing a player with an id first, then Bravo without one, shows the menu being set up again:
// mnuIP becomes an enabled Force Refresh, kick and ban are disabled, and warn and the custom
// message stay enabled.
void TestPlayerMenu::playerWithoutConsoleId() {
    Rig rig;
    rig.fill(threePlayers());
    // First a player with an id, then one without: the menu is set up anew.
    rig.pressRoster(Qt::RightButton, 0);
    rig.pressRoster(Qt::RightButton, 1);
    QCOMPARE(rig.context->selectedPlayer().SelectedPlayerId, qint16(-1));
    QCOMPARE(rig.item("mnuIP")->text(), QStringLiteral("Force Refresh"));
    QVERIFY(rig.item("mnuIP")->isEnabled());
    QVERIFY(!rig.item("mnuInstaKick")->isEnabled());
    for (const char *sub : {"mnuKick", "mnuBan"})
        QVERIFY(!rig.submenuEnabled(sub));
    QVERIFY(rig.submenuEnabled("mnuWarn"));
    QVERIFY(rig.item("mnuCustMsg")->isEnabled());
    // Not monitoring: "Force Refresh" does nothing (and does not crash).
    rig.item("mnuIP")->trigger();
}

// Each item puts its own prefix before the name: "WARNING!!! " for reasons and "WARNING!! " for
// the custom warning. A reason follows the name after one space, so the empty third reason leaves
// only the space.
void TestPlayerMenu::composedTexts_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    const QString n = QStringLiteral("Charlie \"C\" Doe");
    QTest::newRow("warn reason 1") << "mnuWarnTK"
                                   << "WARNING!!! " + n + " for TeamKilling!!!\r\n";
    QTest::newRow("warn reason 2 with CR LF inside")
        << "mnuWarnWhore"
        << "WARNING!!! " + n + " Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n";
    QTest::newRow("warn empty reason") << "mnuWarnLanguage"
                                       << "WARNING!!! " + n + " ";
    QTest::newRow("warn name")
        << "mnuWarnName"
        << "WARNING!!! " + n +
               " for Name Violation! In the console type: Game.ChangePlayerName ''newname''";
    QTest::newRow("warn custom") << "mnuWarnCust"
                                 << "WARNING!! " + n + " ";
    QTest::newRow("kick reason 1") << "mnuKickTK"
                                   << "KICKING " + n + " for TeamKilling!!!\r\n";
    QTest::newRow("kick reason 3") << "mnuKickLanuguage"
                                   << "KICKING " + n + " ";
    QTest::newRow("kick name") << "mnuKickName"
                               << "KICKING " + n + " Please Change Your Name!";
    QTest::newRow("kick for admin")
        << "mnuKickAdmin"
        << "RANDOM KICKING " + n + " Admin/Member Entering. Sorry, Please Rejoin.";
    QTest::newRow("kick custom") << "mnuKickCust"
                                 << "KICKING!! " + n + " ";
    QTest::newRow("instant ban") << "mnuInstaBan"
                                 << "BANNING " + n;
    QTest::newRow("ban reason 2") << "mnuBanWhore"
                                  << "BANNING " + n +
                                         " Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n";
    QTest::newRow("ban custom") << "mnuBanCust"
                                << "BANNING!! " + n + " ";
    QTest::newRow("custom message") << "mnuCustMsg" << n + " ";
}

// Row 2 is Charlie, whose quotes must come through unchanged.
void TestPlayerMenu::composedTexts() {
    QFETCH(QString, item);
    QFETCH(QString, text);
    Rig rig;
    rig.fill(threePlayers());
    rig.pressRoster(Qt::RightButton, 2);
    QCOMPARE(rig.menu->composedText(item), text);
}

// The composed text ends in CR LF, but the line the server records has no CR LF. QTRY waits
// because the message is sent asynchronously.
void TestPlayerMenu::warnReachesTheChat() {
    Rig rig;
    QVERIFY(rig.open());
    rig.fill(threePlayers());
    rig.pressRoster(Qt::RightButton, 0);
    rig.item("mnuWarnTK")->trigger();
    QTRY_COMPARE(rig.sim.game().chatLog(), QStringList{"WARNING!!! Alpha for TeamKilling!!!"});
    QTRY_COMPARE(rig.banner->lblMsg(0)->text(), QStringLiteral("Warned"));
    QCOMPARE(rig.banner->lblMsg(1)->text(), QStringLiteral("Alpha"));
}

// A key of 0 means clicking the panel's first button instead of pressing a key; Return and Enter
// both send.
void TestPlayerMenu::customPanel_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("chat");
    QTest::newRow("message, Enter sends")
        << "mnuCustMsg"
        << "msg" << int(Qt::Key_Return) << QStringList{"Alpha hello"};
    QTest::newRow("warning, Enter sends")
        << "mnuWarnCust"
        << "warn" << int(Qt::Key_Enter) << QStringList{"WARNING!! Alpha hello"};
    QTest::newRow("message, Escape closes") << "mnuCustMsg"
                                            << "msg" << int(Qt::Key_Escape) << QStringList();
    QTest::newRow("message, Cancel closes") << "mnuCustMsg"
                                            << "msg" << 0 << QStringList();
}

void TestPlayerMenu::customPanel() {
    QFETCH(QString, item);
    QFETCH(QString, mode);
    QFETCH(int, key);
    QFETCH(QStringList, chat);
    Rig rig;
    QVERIFY(rig.open());
    rig.fill(threePlayers());
    rig.pressRoster(Qt::RightButton, 0);
    rig.players->menuItem(item)->trigger();
    QVERIFY(rig.players->pctCust()->isVisible());
    QCOMPARE(rig.menu->panelMode(), mode);
    // The panel opens with the prefix already in place, so typed text is appended.
    MultiLineTextBox *box = rig.players->txtCust();
    // The caret stands after the prefix: typing completes the text.
    QTest::keyClicks(box, QStringLiteral("hello"));
    if (key)
        QTest::keyClick(box, Qt::Key(key));
    else
        rig.players->cmdCust(0)->click();
    QVERIFY(rig.players->pctCust()->isHidden());
    QVERIFY(rig.menu->panelMode().isEmpty());
    if (!chat.isEmpty()) {
        QTRY_COMPARE(rig.sim.game().chatLog(), chat);
        QTRY_VERIFY(!rig.banner->lblMsg(0)->text().isEmpty());
    } else {
        // Gives any send 50 ms to happen before checking that the chat is still empty.
        QTest::qWait(50);
        QVERIFY(rig.sim.game().chatLog().isEmpty());
    }
}

// The remove item uses the entry's name when it has one, and the address when the name is empty. A
// press below the rows sets BanlistRow to -1 and opens no menu. The label adds "(Empty)" only once
// the last entry is removed.
void TestPlayerMenu::banlistMenu() {
    Rig rig;
    QTableView *grid = rig.maps->flexgridKicksBans();
    rig.maps->panel()->show();
    // An empty grid opens no menu.
    QVERIFY(!rig.banlistMenu->flexgridKicksBans_MouseDown(Qt::RightButton, QPoint(5, 5), {}));

    rig.context->banlist()->setEntries({{QStringLiteral("10.5.5.1"), QString()},
                                        {QStringLiteral("10.5.5.2"), QStringLiteral("Named")}});
    QCOMPARE(rig.maps->banlistLabel()->text(), QStringLiteral("Banlist:"));
    const auto centre = [grid](int row) {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    };
    QVERIFY(rig.banlistMenu->flexgridKicksBans_MouseDown(Qt::RightButton, centre(1), {}));
    // Hides the menu each press opened before the next press.
    rig.maps->mnuBanlist()->hide();
    QCOMPARE(rig.maps->mnuRemove()->text(), QStringLiteral("Remove Named from Banlist"));
    QVERIFY(rig.banlistMenu->flexgridKicksBans_MouseDown(Qt::RightButton, centre(0), {}));
    rig.maps->mnuBanlist()->hide();
    QCOMPARE(rig.maps->mnuRemove()->text(), QStringLiteral("Remove 10.5.5.1 from Banlist"));
    // Below the rows: the row is recorded as none and no menu opens.
    QVERIFY(!rig.banlistMenu->flexgridKicksBans_MouseDown(
        Qt::RightButton, QPoint(5, grid->viewport()->height() - 2), {}));
    QCOMPARE(rig.banlistMenu->BanlistRow(), -1);

    rig.context->banlist()->removeEntry(0);
    QCOMPARE(rig.maps->banlistLabel()->text(), QStringLiteral("Banlist:"));
    rig.context->banlist()->removeEntry(0);
    QCOMPARE(rig.maps->banlistLabel()->text(), QStringLiteral("Banlist: (Empty)"));
}

void TestPlayerMenu::bannerCountdown_data() {
    QTest::addColumn<bool>("visible");
    QTest::newRow("counted") << true;
    QTest::newRow("instant") << false;
}

// Runs once with a visible countdown line and once without. In both cases the name line is set,
// the info label is hidden, and endCountdown hides both lines and shows the given background. The
// click signal is tested only when the line is visible.
void TestPlayerMenu::bannerCountdown() {
    QFETCH(bool, visible);
    Rig rig;
    Banner *banner = rig.banner;
    banner->startCountdown(QStringLiteral("3 Kicking"), QStringLiteral("Alpha"), visible);
    QVERIFY(banner->hasBackground(0));
    QVERIFY(banner->lblInfo()->isHidden());
    QCOMPARE(banner->lblMsg(0)->isVisible(), visible);
    QCOMPARE(banner->lblMsg(1)->text(), QStringLiteral("Alpha"));
    banner->setCountdownLine(QStringLiteral("2 Kicking"));
    QCOMPARE(banner->lblMsg(0)->text(), QStringLiteral("2 Kicking"));
    if (visible) {
        QSignalSpy clicked(banner, &Banner::messageClicked);
        QTest::mouseClick(banner->lblMsg(0), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }
    banner->endCountdown(PlayerAdmin::kBanImage);
    QVERIFY(banner->lblMsg(0)->isHidden());
    QVERIFY(banner->lblMsg(1)->isHidden());
    QVERIFY(banner->hasBackground(PlayerAdmin::kBanImage));
}

QTEST_MAIN(TestPlayerMenu)
#include "tst_playermenu.moc"
