// The record of player actions in the whole window against the practice server in this
// process: a ban made here names its player in the banlist after every later retrieval,
// also in the next run of the program; a damaged record is said once, kept aside, and
// everything else goes on working, while the actions wait for the next start, which
// writes them into a new record and says so.
#include "admin/actionrecord.h"
#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "console/bfcp.h"
#include "record/banrecord.h"
#include "record/banrecordstore.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "status/statusquery.h"
#include "support/practice.h"
#include "support/windowenvironment.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/banner.h"
#include "ui/form1.h"
#include "ui/monitorsession.h"
#include "ui/playerstab.h"
#include "ui/settingseditor.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.47"));
constexpr int kWaitMs = 5000;

// One run of the program: the window on the given folder against the server.
struct Run {
    TestWindowEnvironment outside;
    std::unique_ptr<form1> window;

    Run(SimServer &sim, const QString &folder) : outside(folder, sim.queryPort()) {
        window = outside.loadWindow();
        ActiveSettings &s = window->activeSettings();
        s.ServerAddress = kAddress.toString();
        s.ConsoleUsername = Practice::kUser;
        s.ConsolePassword = Practice::kPassword;
        s.ConsolePort = sim.consolePort();
        s.RefreshSeconds = 30;
        s.KickDelay = 0;
        window->show();
    }

    // A kick or ban ends with a refresh whose status cycle waits on the clock; it is let
    // finish before the window goes, so that no coroutine is left waiting for ever.
    ~Run() {
        ServerContext *context = window->context();
        for (int step = 0; step < 40 && context->statusCycleOpen(); ++step)
            if (!QTest::qWaitFor([context] { return !context->statusCycleOpen(); }, 50))
                outside.clock.advance(250);
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    BanlistModel *banlist() const { return window->context()->banlist(); }
    QString banner(int line) const { return window->banner()->lblMsg(line)->text(); }
    QString log() const { return window->adminTab()->consoleLog()->toPlainText(); }

    // Start pressed, the first status cycle and the retrieval of the server's state done.
    bool start() {
        QTest::mouseClick(window->playersTab()->cmdStart(), Qt::LeftButton);
        MonitorSession *session = window->monitorSession();
        if (!QTest::qWaitFor(
                [session] { return session->state() == MonitorSession::State::Monitoring; },
                kWaitMs))
            return false;
        StatusQuery *query = session->WSCK();
        if (!QTest::qWaitFor(
                [query] {
                    return query->QueryKind() == StatusQuery::kPlayersRequest &&
                           query->PlayersComplete();
                },
                kWaitMs))
            return false;
        outside.clock.advance(100);
        return QTest::qWaitFor([this] { return window->adminTab()->cmdRetrieve()->isEnabled(); },
                               kWaitMs);
    }

    // The right-click's choice of the server's player at index.
    SimPlayer select(SimServer &sim, int index) {
        const SimPlayer p = sim.game().players().at(index);
        window->context()->selectedPlayer() = {p.name.trimmed(), qint16(p.id), p.address};
        return p;
    }

    // Runs an action to its end; the banner's pauses pass on the clock.
    void finish(QCoro::Task<> task) {
        outside.clock.setAutoAdvance(true);
        QCoro::waitFor(std::move(task));
        outside.clock.setAutoAdvance(false);
    }

    int rowOf(const QString &host) const {
        for (int row = 0; row < banlist()->rowCount(); ++row)
            if (PlayerAdmin::hostOf(banlist()->entry(row).address) == host)
                return row;
        return -1;
    }
};

QList<RecordedAction> readHistory(const QString &folder) {
    BanRecordStore reader;
    if (!reader.open(BanRecordStore::pathIn(folder), BanRecordStore::Mode::ReadOnly).opened())
        return {};
    return reader.history({}).value_or(QList<RecordedAction>{});
}

} // namespace

class TestBanRecordWindow : public QObject {
    Q_OBJECT
private slots:
    void banNamedAfterRetrievalAndRestart();
    void damagedRecordKeptAsideAndProgramGoesOn();
};

void TestBanRecordWindow::banNamedAfterRetrievalAndRestart() {
    SimServer sim(Practice::config(4, 11));
    QVERIFY(sim.start(kAddress, 0, 0));
    QTemporaryDir folder;
    SimPlayer banned;
    const QString reason = QStringLiteral("BANNING %1 for TeamKilling!!!");
    {
        Run run(sim, folder.path());
        QVERIFY(run.start());
        QVERIFY(run.window->banRecord()->isOpen());
        banned = run.select(sim, 2);
        const QString host = PlayerAdmin::hostOf(banned.address);
        run.finish(run.window->playerActions()->BanPlayer(reason.arg(banned.name) + "\r\n", 0));
        QVERIFY(sim.game().players().size() == 3);

        // The server lists the bare address; the retrieval replaces the whole list.
        QVERIFY(QCoro::waitFor(run.window->settingsEditor()->RetrieveServerState()));
        const int row = run.rowOf(host);
        QVERIFY(row >= 0);
        QCOMPARE(run.banlist()->entry(row).address, host);
        const QModelIndex name = run.banlist()->index(row, BanlistModel::PlayerName);
        QCOMPARE(name.data().toString(), banned.name.trimmed());
        const QString tip = name.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith("Name: " + banned.name.trimmed() +
                                "\nReason: " + reason.arg(banned.name) + "\nBanned: "),
                 qPrintable(tip));
        run.window->banRecord()->flush();
    }
    // The next run knows the name from the record alone.
    Run again(sim, folder.path());
    QVERIFY(again.start());
    const int row = again.rowOf(PlayerAdmin::hostOf(banned.address));
    QVERIFY(row >= 0);
    QCOMPARE(again.banlist()->entry(row).playerName, banned.name.trimmed());

    BanRecordStore reader;
    QVERIFY(reader.open(BanRecordStore::pathIn(folder.path()), BanRecordStore::Mode::ReadOnly)
                .opened());
    const QList<RecordedAction> all = *reader.history({});
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().action, RecordedAction::Ban);
    QCOMPARE(all.first().outcome, RecordedAction::Done);
    QCOMPARE(all.first().playerAddress, banned.address);
    QCOMPARE(all.first().consoleId, banned.id);
    QCOMPARE(all.first().server, kAddress.toString());
    QCOMPARE(all.first().text, reason.arg(banned.name));
}

void TestBanRecordWindow::damagedRecordKeptAsideAndProgramGoesOn() {
    SimServer sim(Practice::config(3, 5));
    QVERIFY(sim.start(kAddress, 0, 0));
    QTemporaryDir folder;
    const QString path = BanRecordStore::pathIn(folder.path());
    {
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("SQLite format 3\0 but not really", 31);
    }
    SimPlayer p;
    {
        Run run(sim, folder.path());
        QCOMPARE(run.banner(0), QStringLiteral("Ban Record"));
        QCOMPARE(run.banner(1), QStringLiteral("Damaged"));
        const QString log = run.log();
        QCOMPARE(log.count(QStringLiteral("No ban record")), 1);
        QVERIFY2(log.contains(path + ".bad"), qPrintable(log));
        QVERIFY(QFile::exists(path + ".bad"));
        QVERIFY(!run.window->banRecord()->isOpen());

        // Everything else works: monitoring, a warning, a ban with its name in the grid.
        QVERIFY(run.start());
        p = run.select(sim, 0);
        run.finish(run.window->playerActions()->warn("WARNING!!! " + p.name + " "));
        QVERIFY(sim.game().chatLog().last().startsWith("WARNING!!! " + p.name.trimmed()));
        run.finish(run.window->playerActions()->BanPlayer("BANNING " + p.name, 99));
        const int row = run.rowOf(PlayerAdmin::hostOf(p.address));
        QVERIFY(row >= 0);
        QCOMPARE(run.banlist()->entry(row).playerName, p.name.trimmed());
        QVERIFY(!QFile::exists(path));
        // Both wait for the next start, and the first said so.
        run.window->banRecord()->flush();
        QCoreApplication::processEvents();
        QCOMPARE(run.window->banRecord()->waiting(), 2);
        const QString said = QString::fromUtf8(
            "The record cannot be written: it could not be opened (file is not a database) "
            "\u2014 1 action waiting");
        QCOMPARE(run.log().count(QStringLiteral("The record cannot be written")), 1);
        QVERIFY2(run.log().contains(said), qPrintable(run.log()));
    }
    // The next start has a new record and writes them into it.
    Run again(sim, folder.path());
    again.window->banRecord()->flush();
    QCoreApplication::processEvents();
    QVERIFY2(again.log().contains("The record is written again: 2 waiting actions caught up"),
             qPrintable(again.log()));
    QCOMPARE(again.banner(0), QStringLiteral("The record is written again:"));
    QCOMPARE(again.banner(1), QStringLiteral("2 waiting actions caught up"));
    QStringList kinds;
    for (const RecordedAction &a : readHistory(folder.path()))
        kinds << a.action + ' ' + a.playerName + ' ' + a.outcome;
    QCOMPARE(kinds, (QStringList{"warn " + p.name.trimmed() + " ok",
                                 "instant ban " + p.name.trimmed() + " ok"}));
}

QTEST_MAIN(TestBanRecordWindow)
#include "tst_banrecordwindow.moc"
