// A session as an administrator lives it, offscreen, against the practice server in this
// process: the first start in an empty folder, a server added on the Options tab, then
// monitoring with a warning, a kick, a ban lifted again, a setting changed and read back,
// a map queued and a map changed, a pause and its end, a console message, the stop and
// the close; and what is left in the program's folder afterwards.

#include "tst_options_fixture.h"

#include "admin/banlistmodel.h"
#include "automsg/automsgfile.h"
#include "console/bfcp.h"
#include "maps/maplistmodel.h"
#include "record/banrecordstore.h"
#include "server/servercontext.h"
#include "settings/catalogue.h"
#include "simserver.h"
#include "status/rostertablemodel.h"
#include "storage/recordformat.h"
#include "support/practice.h"
#include "support/stallmeter.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/automsgwindow.h"
#include "ui/banlistmenu.h"
#include "ui/banner.h"
#include "ui/colors.h"
#include "ui/mapcontrols.h"
#include "ui/mapstab.h"
#include "ui/monitorsession.h"
#include "ui/playermenu.h"
#include "ui/playerstab.h"
#include "ui/settingseditor.h"
#include "ui/settingsgridmodel.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.62"));
constexpr double kStallLimitMs = 50;

QStringList recordsOf(const QByteArray &bytes) {
    Record::Reader reader(bytes);
    QStringList records;
    while (const auto record = reader.next())
        records << *record;
    return records;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::prepare(); }
    void anAdministratorsSession();

private:
    // The whole session; stall is the longest time the event loop stood still while the
    // window was up.
    void runSession(StallMeter::Gap &stall);
};

void TestEndToEnd::anAdministratorsSession() {
    StallMeter::Gap stall;
    runSession(stall);
    if (QTest::currentTestFailed())
        return;
    qInfo("longest stall of the event loop: %.1f ms", stall.stall);
    QVERIFY2(stall.stall < kStallLimitMs, qPrintable(StallMeter::describe(stall)));
}

void TestEndToEnd::runSession(StallMeter::Gap &stall) {
    QTemporaryDir folder;
    SimServer sim(Practice::config(12, 7));
    QVERIFY(sim.start(kAddress, 0, 0));
    QStringList commands;
    Practice::recordCommands(sim, commands);
    SimGame &game = sim.game();

    WindowRun run(folder.path());
    run.env.queryPort = sim.queryPort();
    StallMeter meter;
    const auto until = [&](const std::function<bool()> &done) {
        return runUntil(meter, run.clock, done);
    };

    // First start in an empty folder.
    QVERIFY(run.start());
    meter.start();
    QCOMPARE(run.dialogs.messages.size(), 2);
    QCOMPARE(run.dialogs.messages.first().text,
             QStringLiteral("Error Reading SENTREL.INI or File Not Found\r\nCreating Default.cfg"));
    QCOMPARE(run.dialogs.messages.at(1).title, QStringLiteral("VARN - File Not Found"));
    form1 *window = run.window.get();
    ServerContext *context = window->context();

    // Add the practice server and save its settings.
    window->pressTab(form1::OptionsTabIndex);
    run.dialogs.inputAnswers << QStringLiteral("Practice");
    QTest::mouseClick(run.options()->cmdServer(0), Qt::LeftButton);
    const QStringList options{kAddress.toString(), Practice::kUser,
                              Practice::kPassword, QStringLiteral("30"),
                              QStringLiteral("2"), QString::number(sim.consolePort())};
    for (int i = 0; i < int(options.size()); ++i)
        WindowRun::type(run.field(i), options[i]);
    run.dialogs.messages.clear();
    QTest::mouseClick(run.options()->cmdSaveOptions(), Qt::LeftButton);
    QCOMPARE(run.dialogs.messages.size(), 1);
    QCOMPARE(run.dialogs.messages.first().text,
             QStringLiteral("Practice settings Saved Successfully"));
    QCOMPARE(window->activeSettings().ConsolePort, sim.consolePort());
    window->BfCon()->setWaitLimit(std::chrono::milliseconds(1000));

    // Start monitoring.
    window->pressTab(form1::PlayersTabIndex);
    PlayersTab *players = window->playersTab();
    run.dialogs.messages.clear();
    QTest::mouseClick(players->cmdStart(), Qt::LeftButton);
    QVERIFY(until([&] {
        return window->monitorSession()->state() == MonitorSession::State::Monitoring &&
               players->cmdRefresh()->isEnabled() && players->rosterModel()->rowCount() == 12;
    }));
    QVERIFY(run.dialogs.messages.isEmpty());
    QCOMPARE(window->windowTitle(), QStringLiteral("VARN Sentrel - VARN Practice Server"));

    Banner *banner = window->banner();
    const auto bannerShows = [banner](const QString &one, const QString &two) {
        return !banner->lblMsg(0)->isHidden() && banner->lblMsg(0)->text() == one &&
               banner->lblMsg(1)->text() == two;
    };
    // A right-click on a player of the roster, by name.
    const auto rightClick = [&](const QString &name) {
        RosterTableModel *roster = players->rosterModel();
        QTableView *grid = players->flexgridStats();
        for (int row = 0; row < roster->rowCount(); ++row) {
            if (roster->player(row).Name.trimmed() != name)
                continue;
            QTest::mousePress(grid->viewport(), Qt::RightButton, {},
                              grid->visualRect(grid->model()->index(row, 0)).center());
            players->mnuAction()->hide();
            return context->selectedPlayer().SelectedPlayerName == name;
        }
        return false;
    };
    QList<SimPlayer> onServer = game.players();
    const QString warned = onServer.at(0).name.trimmed();
    const QString kicked = onServer.at(1).name.trimmed();
    const QString banned = onServer.at(2).name.trimmed();
    const QString bannedHost = onServer.at(2).address.section(QLatin1Char(':'), 0, 0);

    // Warn.
    QVERIFY(rightClick(warned));
    players->menuItem(QStringLiteral("mnuWarnTK"))->trigger();
    QVERIFY(until([&] { return bannerShows(QStringLiteral("Warned"), warned); }));
    QVERIFY(game.chatLog().last().startsWith(QStringLiteral("WARNING!!! ") + warned));

    // Kick, after the two-second countdown.
    QVERIFY(rightClick(kicked));
    players->menuItem(QStringLiteral("mnuKickTK"))->trigger();
    QVERIFY(until([&] { return bannerShows(QStringLiteral("Kicked"), kicked); }));
    QVERIFY(!game.playerByName(kicked));
    QCOMPARE(
        commands.count(QStringLiteral("admin.kickplayer ") + QString::number(onServer.at(1).id)),
        1);

    // Ban; the roster loses the player and the banlist names the player.
    QVERIFY(rightClick(banned));
    players->menuItem(QStringLiteral("mnuBanTK"))->trigger();
    QVERIFY(until([&] { return bannerShows(QStringLiteral("Banned"), banned); }));
    QVERIFY(game.banList().contains(bannedHost));
    BanlistModel *banlist = context->banlist();
    QVERIFY(until([&] {
        return players->cmdRefresh()->isEnabled() && players->rosterModel()->rowCount() == 10;
    }));

    // Lift the ban from the Maps/Bans tab.
    window->pressTab(form1::MapsTabIndex);
    MapsTab *maps = window->mapsTab();
    int bannedRow = -1;
    for (int row = 0; row < banlist->rowCount(); ++row)
        if (banlist->entry(row).playerName == banned)
            bannedRow = row;
    QVERIFY(bannedRow >= 0);
    QTableView *banGrid = maps->flexgridKicksBans();
    const QPoint at = banGrid->visualRect(banGrid->model()->index(bannedRow, 0)).center();
    QTest::mousePress(banGrid->viewport(), Qt::RightButton, {}, at);
    maps->mnuBanlist()->hide();
    window->banlistMenu()->mnuRemove_Click();
    QVERIFY(until([&] { return !game.banList().contains(bannedHost); }));
    QVERIFY(until([&] { return banlist->rowCount() == 0; }));
    QCOMPARE(maps->banlistLabel()->text(), QStringLiteral("Banlist: (Empty)"));

    // Change a setting on the Admin Settings tab and read it back from the server.
    window->pressTab(form1::AdminTabIndex);
    AdminTab *admin = window->adminTab();
    SettingsEditor *editor = window->settingsEditor();
    QTest::mouseClick(admin->cmdAdminSettings(Settings::FFPage), Qt::LeftButton);
    QTableView *grid = admin->flexgridAdmin();
    const QModelIndex ffCell = editor->model()->index(0, SettingsGridModel::Value);
    grid->setCurrentIndex(ffCell);
    grid->edit(ffCell);
    auto *entry = grid->viewport()->findChild<QLineEdit *>(QStringLiteral("settingsEntry"));
    QVERIFY(entry);
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, QStringLiteral("50"));
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(until([&] { return admin->cmdApplySettings()->isEnabled(); }));
    QTest::mouseClick(admin->cmdApplySettings(), Qt::LeftButton);
    QVERIFY(until([&] { return editor->values().pending.isEmpty(); }));
    QCOMPARE(game.settings().number(QStringLiteral("admin.soldierFFRatio")), 0.5);
    editor->values().setValue(Settings::FFPage, 0, QString());
    QTest::mouseClick(admin->cmdRetrieve(), Qt::LeftButton);
    QVERIFY(until([&] { return !editor->retrieving(); }));
    QVERIFY(!admin->consoleLog()->toPlainText().contains(QStringLiteral("Unable")));
    QCOMPARE(editor->values().display(Settings::FFPage, 0), QStringLiteral("50"));

    // Queue a map, then change to another one now.
    window->pressTab(form1::MapsTabIndex);
    MapListModel *mapList = context->mapList();
    const auto rowOf = [mapList](const QString &name) {
        for (int row = 0; row < mapList->rowCount(); ++row)
            if (mapList->entry(row).consoleName == name)
                return row;
        return -1;
    };
    QVERIFY(rowOf(QStringLiteral("stalingrad")) >= 0);
    maps->lstMaps()->setCurrentIndex(mapList->index(rowOf(QStringLiteral("stalingrad"))));
    QTest::mouseClick(maps->cmdAdminMaps(2), Qt::LeftButton);
    QVERIFY(until([&] { return mapList->entry(rowOf(QStringLiteral("stalingrad"))).next; }));
    QCOMPARE(game.maps().at(game.nextMapIndex()).name, QStringLiteral("stalingrad"));
    maps->lstMaps()->setCurrentIndex(mapList->index(rowOf(QStringLiteral("wake"))));
    QTest::mouseClick(maps->cmdAdminMaps(0), Qt::LeftButton);
    QVERIFY(until([&] { return bannerShows(QStringLiteral("Changing to "), "wake"); }));
    QCOMPARE(game.currentMap().name, QStringLiteral("wake"));

    // Pause and resume; the map change closed the console, the pause logs in again.
    ActionButton *pause = window->cmdPause();
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(until([&] { return game.paused(); }));
    QVERIFY(until([&] {
        return pause->isChecked() &&
               pause->hoverTextColor() == colorFromBgr(MapControls::PausedHoverColor);
    }));
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(until([&] {
        return !game.paused() && !pause->isChecked() &&
               pause->hoverTextColor() == colorFromBgr(MapControls::RunningHoverColor);
    }));

    // A console message to every player.
    window->pressTab(form1::AdminTabIndex);
    QLineEdit *input = admin->consoleInput();
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Good game, all"));
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(until([&] { return bannerShows(QStringLiteral("Message Sent"), QString()); }));
    QCOMPARE(game.chatLog().last(), QStringLiteral("Good game, all"));
    QVERIFY(admin->consoleLog()->toPlainText().contains(
        QStringLiteral("> game.sayall \"Good game, all\"")));

    // Auto messages: one of our own after the new server's default, switched on every
    // 5 minutes; the clock runs two cycles and both are in the chat, in list order.
    window->pressTab(form1::OptionsTabIndex);
    QTest::mouseClick(run.options()->cmdAutoMsg(), Qt::LeftButton);
    frmAutoMsg *autoMsg = window->autoMsgWindow();
    QVERIFY(autoMsg->isVisible());
    autoMsg->txtAutoMsg(0)->setText(QStringLiteral("Visit us, soldiers"));
    QTest::mouseClick(autoMsg->cmdAddDel(0), Qt::LeftButton);
    autoMsg->Check1()->setChecked(true);
    autoMsg->txtAutoMsg(2)->setText(QStringLiteral("5"));
    QTest::mouseClick(autoMsg->cmdAddDel(3), Qt::LeftButton);
    QVERIFY(autoMsg->isHidden());
    const QStringList autoMessages{AutoMsgFile::defaultMessages().first(),
                                   QStringLiteral("Visit us, soldiers")};
    for (int minute = 0; minute < 11; ++minute)
        run.clock.advance(60000);
    QVERIFY(until([&] { return game.chatLog().endsWith(autoMessages.last()); }));
    QCOMPARE(game.chatLog().mid(game.chatLog().size() - 2), autoMessages);

    // Stop and close.
    window->pressTab(form1::PlayersTabIndex);
    QTest::mouseClick(players->cmdStop(), Qt::LeftButton);
    QCOMPARE(window->monitorSession()->state(), MonitorSession::State::NotConnected);
    QVERIFY(until([&] { return sim.connectionCount() == 0; }));
    run.dialogs.messages.clear();
    meter.stop();
    stall = meter.longest();
    run.close();
    QVERIFY(run.dialogs.messages.isEmpty());

    // Every command that acts went out once; the pause toggle twice.
    for (const QString &command :
         {QStringLiteral("admin.kickplayer ") + QString::number(onServer.at(1).id),
          QStringLiteral("admin.addAddressToBanList ") + onServer.at(2).address,
          QStringLiteral("admin.removeAddressFromBanList ") + onServer.at(2).address,
          QStringLiteral("admin.soldierFFRatio 0.5"),
          QStringLiteral("admin.setNextLevel stalingrad"), QStringLiteral("admin.changemap wake")})
        QVERIFY2(commands.count(command) == 1, qPrintable(command));
    QCOMPARE(commands.count(QStringLiteral("admin.togglegamepause")), 2);

    // The folder: the two profiles, the new server's auto-message file and sentrel.ini
    // naming the profile in use; the profile holds what was typed.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{"Default.cfg", "Default.varn", "Practice.cfg", "Practice.varn",
                                 "sentrel-record.db", "sentrel.ini"}));
    QCOMPARE(readFile(run.path("sentrel.ini")), QByteArray("\"Practice.cfg\"\r\n"));
    const QStringList profile = recordsOf(readFile(run.path("Practice.cfg")));
    QCOMPARE(profile.size(), 15);
    QCOMPARE(profile.mid(0, 6), options);
    QCOMPARE(profile.at(14), QStringLiteral("14567"));
    QCOMPARE(readFile(run.path("Default.cfg")), kDefaultProfile);
    QCOMPARE(AutoMsgFile::load(run.path("Practice.varn")), autoMessages);
    QCOMPARE(profile.at(12), QStringLiteral("1"));
    QCOMPARE(profile.at(13), QStringLiteral("5"));
    // The record holds what reached the server, in order, each taken (scheduled auto
    // messages are broadcasts, not player actions, and are not in it).
    BanRecordStore record;
    QVERIFY(record.open(BanRecordStore::pathIn(folder.path()), BanRecordStore::Mode::ReadOnly)
                .opened());
    const QList<RecordedAction> actions = *record.history({});
    QStringList kinds;
    for (const RecordedAction &action : actions) {
        kinds << action.action;
        QCOMPARE(action.outcome, RecordedAction::Done);
        QCOMPARE(action.profile, QStringLiteral("Practice"));
    }
    QCOMPARE(kinds, (QStringList{RecordedAction::Warn, RecordedAction::Kick, RecordedAction::Ban,
                                 RecordedAction::RemoveBan}));
    QCOMPARE(actions.at(2).playerName, banned);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
