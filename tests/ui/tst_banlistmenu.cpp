// The banlist's Remove: the address the administrator right-clicked is the one lifted, on
// the server and in the grid, even when rows come or go before or while it is removed.
#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "console/bfcp.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "support/bannerhost.h"
#include "support/fakeclock.h"
#include "support/fakedialogs.h"
#include "support/practice.h"
#include "ui/application.h"
#include "ui/banlistmenu.h"
#include "ui/mapstab.h"
#include "util/consolelog.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The address the console is aimed at and opened on; the same host is passed to Practice::aim and
// Practice::open.
const QHostAddress kHost(QStringLiteral("127.0.0.45"));

// Keeps every line written to the console log, so the test can wait for the logged remove command
// and compare its text.
struct RecordingLog final : ConsoleLog {
    QStringList lines;
    void appendLine(const QString &line) override { lines << line; }
};

// A banlist menu wired to a live MapsTab, PlayerActions and ServerContext, with the console
// pointed at a simulated server. Its fields are declared in construction order: the context exists
// before the tab, the tab before the menu.
struct Rig {
    SimServer sim{Practice::config(0)};
    FakeClock clock{10000};
    FakeDialogs dialogs;
    Environment env;
    ActiveSettings settings;
    std::unique_ptr<ServerContext> context;
    BannerHost ui{&clock};
    MapsTab *maps;
    RecordingLog log;
    std::unique_ptr<PlayerActions> actions;
    std::unique_ptr<BanlistMenu> menu;
    QStringList commands;

    Rig() {
        // With auto-advance, each wait on the clock passes by itself, so the remove command can
        // finish without the test moving time.
        clock.setAutoAdvance(true);
        env.clock = &clock;
        env.dialogs = &dialogs;
        context = std::make_unique<ServerContext>(env, settings);
        // Built after the context because the tab takes its map list and banlist. The grid is set
        // up before the menu is made on top of it.
        maps = new MapsTab(&ui.host, *context->mapList(), *context->banlist());
        maps->setUpBanlistGrid();
        context->setBanner(ui.banner);
        context->setConsoleLog(&log);
        actions = std::make_unique<PlayerActions>(*context, *ui.banner);
        // Made last: the menu needs both the tab, for its grid and menu items, and the actions
        // that carry out Remove.
        menu = std::make_unique<BanlistMenu>(*maps, *actions);
        Practice::aim(*context->BfCon(), kHost, 100ms);
        // Every command the simulated server receives is appended to commands, so the test can
        // check that exactly one remove went out and which address it named.
        Practice::recordCommands(sim, commands);
        ui.host.show();
    }
    bool open() { return Practice::open(sim, *context->BfCon(), kHost); }
    // A right-click on a row of the grid, the menu put away again.
    bool rightClick(int row) {
        QTableView *grid = maps->flexgridKicksBans();
        // The centre of the row's first cell, so the press lands on that row and no other.
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        const bool popped = menu->flexgridKicksBans_MouseDown(Qt::RightButton, at, {});
        maps->mnuBanlist()->hide();
        return popped;
    }
    // The grid's addresses in row order, compared against each data row's expected list.
    QStringList addresses() const {
        QStringList out;
        for (const BanEntry &e : context->banlist()->entries())
            out << e.address;
        return out;
    }
};

} // namespace

class TestBanlistMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::prepare(); }
    void removeLiftsTheAddressChosen_data();
    void removeLiftsTheAddressChosen();
};

void TestBanlistMenu::removeLiftsTheAddressChosen_data() {
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("rows stay") << "" << QStringList{"10.5.5.1", "10.5.5.3"};
    // Another removal finishes while the menu is open: the rows below move up.
    QTest::newRow("a row above goes while the menu is open") << "menu" << QStringList{"10.5.5.3"};
    // A retrieval or a ban adds a row above while the command is under way.
    QTest::newRow("a row above comes while the command is out")
        << "command" << QStringList{"10.5.5.9", "10.5.5.1", "10.5.5.3"};
}

void TestBanlistMenu::removeLiftsTheAddressChosen() {
    QFETCH(QString, shift);
    QFETCH(QStringList, after);
    Rig rig;
    QVERIFY(rig.open());
    for (const char *a : {"10.5.5.1", "10.5.5.2", "10.5.5.3"})
        rig.sim.game().ban(QString::fromLatin1(a));
    // The same three addresses in the grid, with only the middle one named, so the menu text shows
    // which row was chosen.
    rig.context->banlist()->setEntries({{QStringLiteral("10.5.5.1"), QString()},
                                        {QStringLiteral("10.5.5.2"), QStringLiteral("Named")},
                                        {QStringLiteral("10.5.5.3"), QString()}});
    QVERIFY(rig.rightClick(1));
    QCOMPARE(rig.maps->mnuRemove()->text(), QStringLiteral("Remove Named from Banlist"));
    if (shift == QLatin1String("menu"))
        rig.context->banlist()->removeEntry(0);
    if (shift == QLatin1String("command"))
        QObject::connect(&rig.sim, &SimServer::commandReceived, &rig.sim, [&rig] {
            QList<BanEntry> entries = rig.context->banlist()->entries();
            entries.prepend({QStringLiteral("10.5.5.9"), QString()});
            rig.context->banlist()->setEntries(entries);
        });

    rig.maps->mnuRemove()->trigger();
    // QTRY because the command and its reply complete asynchronously.
    QTRY_COMPARE(rig.log.lines, QStringList{"> admin.removeAddressFromBanlist 10.5.5.2"});

    // One command only, naming the chosen address, whatever the grid did meanwhile.
    QCOMPARE(rig.commands, QStringList{"admin.removeAddressFromBanList 10.5.5.2"});
    QCOMPARE(rig.sim.game().banList(), (QStringList{"10.5.5.1", "10.5.5.3"}));
    QCOMPARE(rig.addresses(), after);
}

QTEST_MAIN(TestBanlistMenu)
#include "tst_banlistmenu.moc"
