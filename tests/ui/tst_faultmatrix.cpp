// Every fault the practice server can inject, crossed with every action of the window
// against it. Each cell runs one action in a fresh window against a fresh server with
// the fault switched on, and checks that the action ends in its own report (a banner, a
// message box, a log line or the look of a button) within bounded time, that the
// report is one the fault allows, that a success reported is a success on the server,
// that the event loop never stood still for 50 ms, that no command went out more often
// than it may, and that the files in the program's folder are all still there, unchanged.

#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "automsg/scheduler.h"
#include "console/bfcp.h"
#include "maps/maplistmodel.h"
#include "profiles/profile.h"
#include "record/banrecordstore.h"
#include "server/servercontext.h"
#include "settings/catalogue.h"
#include "settings/pendingchanges.h"
#include "simserver.h"
#include "status/rostertablemodel.h"
#include "support/practicewindow.h"
#include "support/stallmeter.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/automsgwindow.h"
#include "ui/banlistmenu.h"
#include "ui/banner.h"
#include "ui/colors.h"
#include "ui/form1.h"
#include "ui/mapcontrols.h"
#include "ui/mapstab.h"
#include "ui/monitorsession.h"
#include "ui/optionstab.h"
#include "ui/playermenu.h"
#include "ui/playerstab.h"
#include "ui/settingseditor.h"
#include "ui/textbox.h"
#include "util/guarded.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.61"));
// What each cell may take at most: time on the fake clock, real time.
constexpr qint64 kSimulatedMs = 120000;
constexpr int kRealMs = 15000;
constexpr double kStallLimitMs = 50;
const QString kBannedAddress = QStringLiteral("10.0.0.7");
const QString kAutoMessage = QStringLiteral("Practice server: be fair, soldiers");

enum class Fault {
    None,
    RefusedLogin,
    NoKey,
    Silence,
    SlowReplies,
    Fragments,
    DropMidReply,
    DropOnce,
    Garbage,
    DuplicateDatagrams,
    ReorderDatagrams,
    DropDatagram,
    NoFinal,
    SilentQuery,
    GarbageQuery,
    MapChangeClosesConsole,
};

// The order of the columns of the table below.
enum class Action {
    Start,
    Refresh,
    ReLogin,
    Warn,
    Kick,
    InstaKick,
    Ban,
    InstaBan,
    Broadcast,
    BanRemove,
    BanClear,
    Retrieve,
    Apply,
    Change,
    Restart,
    SetNext,
    Pause,
    ConsoleMessage,
    AutoMessage,
    Count
};

const char *const kActionNames[] = {"Start",     "Refresh",         "ReLogin",       "warn",
                                    "kick",      "instant kick",    "ban",           "instant ban",
                                    "broadcast", "banlist remove",  "banlist clear", "Retrieve",
                                    "Apply",     "Change",          "Restart",       "Set Next",
                                    "Pause",     "console message", "auto message"};
static_assert(std::size(kActionNames) == size_t(Action::Count));

// How a cell may end: 'o' the action's success report, 'f' its failure report, 'u' its
// report that the server's answer is not known (a lost reply that nothing could check),
// 'e' any, for a cell whose end depends on timing.
enum Outcome { None = 0, Succeeded = 1, FailedReport = 2, NotKnown = 3 };

struct Row {
    const char *name;
    Fault fault;
    // One letter per action, in the order of Action.
    const char *outcomes;
};

// Faults that lose replies the server has acted on: the client cannot tell a command
// that was carried out from one that was not, so a bounded number of repeats is
// allowed. Everywhere else every command goes out once.
bool losesReplies(Fault f) {
    return f == Fault::Silence || f == Fault::DropMidReply || f == Fault::Garbage ||
           f == Fault::DropOnce;
}

// clang-format off
//                                                   Start   Refresh ReLogin warn    kick    instkick ban    instban bcast   remove  clear   Retrieve Apply  Change  Restart SetNext Pause   console automsg
const Row kRows[] = {
    {"no fault",                  Fault::None,                 "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"refused log-in",            Fault::RefusedLogin,         "f" "o" "f" "o" "o" "o" "o" "o" "o" "o" "o" "f" "o" "o" "o" "o" "o" "o" "o"},
    {"no key",                    Fault::NoKey,                "f" "o" "f" "o" "o" "o" "o" "o" "o" "o" "o" "f" "o" "o" "o" "o" "o" "o" "o"},
    {"silence",                   Fault::Silence,              "o" "o" "o" "u" "u" "u" "u" "u" "u" "u" "u" "f" "u" "o" "u" "u" "u" "u" "u"},
    {"slow replies",              Fault::SlowReplies,          "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"single-byte fragments",     Fault::Fragments,            "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"dropped mid-reply",         Fault::DropMidReply,         "o" "o" "o" "u" "u" "u" "u" "u" "u" "u" "u" "f" "u" "o" "u" "u" "u" "u" "u"},
    {"dropped mid-reply once",    Fault::DropOnce,             "o" "o" "o" "u" "o" "o" "o" "o" "u" "o" "o" "o" "o" "o" "u" "o" "u" "u" "u"},
    {"garbage",                   Fault::Garbage,              "o" "o" "o" "u" "u" "u" "u" "u" "u" "u" "u" "f" "u" "o" "u" "u" "u" "u" "u"},
    {"duplicated datagrams",      Fault::DuplicateDatagrams,   "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"reordered datagrams",       Fault::ReorderDatagrams,     "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"dropped datagram",          Fault::DropDatagram,         "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"no final",                  Fault::NoFinal,              "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"silent query",              Fault::SilentQuery,          "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"garbage query",             Fault::GarbageQuery,         "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
    {"map change closes console", Fault::MapChangeClosesConsole, "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o" "o"},
};
// clang-format on

SimFaults faultsOf(Fault fault) {
    SimFaults f;
    switch (fault) {
    case Fault::RefusedLogin:
        f.refuseLogin = true;
        break;
    case Fault::NoKey:
        f.noKey = true;
        break;
    case Fault::Silence:
        f.silentConsole = true;
        break;
    // Well inside the console's wait limit: slow, not silent.
    case Fault::SlowReplies:
        f.replyDelayMs = 20;
        break;
    case Fault::Fragments:
        f.fragment = true;
        break;
    case Fault::DropMidReply:
        f.dropMidReply = true;
        break;
    case Fault::Garbage:
        f.garbageConsole = true;
        break;
    case Fault::DuplicateDatagrams:
        f.duplicateDatagrams = true;
        break;
    case Fault::ReorderDatagrams:
        f.reorderDatagrams = true;
        break;
    case Fault::DropDatagram:
        f.dropDatagram = 2;
        break;
    case Fault::NoFinal:
        f.omitFinal = true;
        break;
    case Fault::SilentQuery:
        f.silentQuery = true;
        break;
    case Fault::GarbageQuery:
        f.garbageQuery = true;
        break;
    case Fault::None:
    case Fault::DropOnce:
    case Fault::MapChangeClosesConsole:
        break;
    }
    return f;
}

// The command whose reply the fault "dropped mid-reply once" cuts: the first one of the
// action that changes something, or its first command of all (empty).
QString keyCommand(Action a) {
    switch (a) {
    case Action::Refresh:
        return QStringLiteral("game.listplayers");
    case Action::Warn:
    case Action::Broadcast:
    case Action::ConsoleMessage:
    case Action::AutoMessage:
        return QStringLiteral("game.sayall");
    case Action::Kick:
    case Action::InstaKick:
    case Action::Ban:
    case Action::InstaBan:
        return QStringLiteral("admin.kickplayer");
    case Action::BanRemove:
        return QStringLiteral("admin.removeAddressFromBanList");
    case Action::BanClear:
        return QStringLiteral("admin.clearBanList");
    case Action::Apply:
        return QStringLiteral("admin.soldierFFRatio");
    case Action::Change:
        return QStringLiteral("admin.changemap");
    case Action::Restart:
        return QStringLiteral("admin.RestartMap");
    case Action::SetNext:
        return QStringLiteral("admin.setNextLevel");
    case Action::Pause:
        return QStringLiteral("admin.togglegamepause");
    default:
        return {};
    }
}

// What the banner showed, in order.
struct BannerShown {
    QString one;
    QString two;
    bool error = false;
    bool operator==(const BannerShown &) const = default;
};

// The file names and contents of a folder and the folders in it, but for the record of
// player actions, which every action that reaches the server adds to (its contents are
// the record's own tests' and the end-to-end session's to check).
std::map<QString, QByteArray> folderSnapshot(const QString &folder) {
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(BanRecordStore::kFileName))
            continue;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[root.relativeFilePath(path)] =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return files;
}

// One cell: a window with a saved profile aimed at a practice server of twenty players
// (replies of several datagrams) with two banned addresses.
struct Cell : PracticeWindow {
    FakeClock &clock = outside.clock;
    FakeDialogs &dialogs = outside.dialogs;
    StallMeter meter;
    QList<BannerShown> banners;
    std::optional<BannerShown> lastBanner;

    Cell() : PracticeWindow(kAddress, Practice::config(20, 7)) {
        sim.game().ban(kBannedAddress);
        sim.game().ban(QStringLiteral("192.0.2.44"));
        saveProfile();
        ActiveSettings &s = window->activeSettings();
        s.KickDelay = 0;
        // Real time, long enough for a busy machine; the silent server's cells shorten it.
        window->BfCon()->setWaitLimit(1000ms);
        // The user gives up when asked whether to try again.
        dialogs.defaultYesNo = Dialogs::Answer::No;
        dialogs.messages.clear();
        meter.onBeat = [this] { sampleBanner(); };
        window->show();
    }

    // A profile on disk that reaches the practice server, so that a cell can check that
    // no action loses or changes it.
    void saveProfile() {
        Profile &profile = window->profile();
        ProfileFields fields = profile.fields();
        fields.txtOptions = {kAddress.toString(),    Practice::kUser,
                             Practice::kPassword,    QStringLiteral("30"),
                             QStringLiteral("0"),    QString::number(sim.consolePort()),
                             QStringLiteral("14567")};
        profile.setFields(fields);
        QVERIFY(profile.SaveProfile(QStringLiteral("Practice.cfg"), false));
    }

    MonitorSession *session() const { return window->monitorSession(); }
    PlayersTab *players() const { return window->playersTab(); }
    AdminTab *admin() const { return window->adminTab(); }
    MapsTab *maps() const { return window->mapsTab(); }
    Banner *banner() const { return window->banner(); }
    QString log() const { return admin()->consoleLog()->toPlainText(); }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    void sampleBanner() {
        if (!window)
            return;
        AniLabel *one = banner()->lblMsg(0);
        if (one->isHidden()) {
            lastBanner.reset();
            return;
        }
        const BannerShown now{one->text(), banner()->lblMsg(1)->text(),
                              one->foreColor() == colorFromBgr(Banner::ErrorFore)};
        if (lastBanner != now)
            banners.append(now);
        lastBanner = now;
    }
    bool shown(const QString &one, const QString &two, bool error) const {
        return banners.contains(BannerShown{one, two, error});
    }
    bool asked(const QString &text) const {
        for (const FakeDialogs::Message &m : dialogs.messages)
            if (m.text == text)
                return true;
        return false;
    }

    // Lets the program run until outcome() names one: the event loop for a while, then
    // a second on the clock (countdowns, banners, query retries), again and again.
    // Lets the program run until outcome() names one, or gives up at the cell's bounds.
    Outcome await(const std::function<Outcome()> &outcome) {
        Outcome seen = None;
        runUntil(
            meter, clock,
            [&] {
                sampleBanner();
                seen = outcome();
                return seen != None;
            },
            kSimulatedMs, kRealMs);
        return seen;
    }

    bool start() {
        click(players()->cmdStart());
        return await([this] {
                   return session()->state() == MonitorSession::State::Monitoring &&
                                  players()->cmdRefresh()->isEnabled()
                              ? Succeeded
                              : None;
               }) == Succeeded;
    }

    // A right-click on the first player of the roster, the menu put away again.
    bool selectPlayer() {
        QTableView *grid = players()->flexgridStats();
        if (grid->model()->rowCount() == 0)
            return false;
        QTest::mousePress(grid->viewport(), Qt::RightButton, {},
                          grid->visualRect(grid->model()->index(0, 0)).center());
        players()->mnuAction()->hide();
        return window->context()->selectedPlayer().SelectedPlayerId >= 0;
    }

    bool selectBanlistRow(const QString &address) {
        const int row =
            int(window->context()->banlist()->entries().indexOf(BanEntry{address, QString()}));
        if (row < 0)
            return false;
        QTableView *grid = maps()->flexgridKicksBans();
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        window->banlistMenu()->flexgridKicksBans_MouseDown(Qt::RightButton, at,
                                                           grid->viewport()->mapToGlobal(at));
        for (QMenu *menu : maps()->findChildren<QMenu *>())
            menu->hide();
        for (QMenu *menu : window->findChildren<QMenu *>())
            menu->hide();
        return window->banlistMenu()->BanlistRow() == row;
    }

    int mapRow(const QString &name) const {
        MapListModel *list = window->context()->mapList();
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->entry(row).consoleName == name)
                return row;
        return -1;
    }
    bool selectMap(const QString &name) {
        const int row = mapRow(name);
        if (row < 0)
            return false;
        maps()->lstMaps()->setCurrentIndex(window->context()->mapList()->index(row));
        return true;
    }
};

} // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stallMeterSeesABlockedHandler();
    void everyFaultWithEveryAction_data();
    void everyFaultWithEveryAction();

private:
    // One cell in a fresh window against a fresh server; stall is the longest time the
    // event loop stood still during the action.
    void runCell(Fault f, Action a, QChar expected, StallMeter::Gap &stall);

    double m_longestStallMs = 0;
};

// The meter the cells rely on sees a handler that blocks the thread (a blocking call, a
// synchronous look-up) however little processor time it uses.
void TestFaultMatrix::stallMeterSeesABlockedHandler() {
    StallMeter meter;
    meter.start();
    bool handled = false;
    QTimer::singleShot(20, Qt::PreciseTimer, this, [&handled] {
        ::usleep(120000);
        handled = true;
    });
    QVERIFY(meter.waitFor([&handled] { return handled; }, 5000));
    meter.stop();
    QVERIFY2(meter.longestMs() >= 100, qPrintable(StallMeter::describe(meter.longest())));
}

void TestFaultMatrix::everyFaultWithEveryAction_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("action");
    QTest::addColumn<QChar>("expected");
    for (const Row &row : kRows) {
        QCOMPARE(qstrlen(row.outcomes), size_t(Action::Count));
        for (int a = 0; a < int(Action::Count); ++a)
            QTest::addRow("%s / %s", row.name, kActionNames[a])
                << int(row.fault) << a << QChar::fromLatin1(row.outcomes[a]);
    }
}

void TestFaultMatrix::everyFaultWithEveryAction() {
    QFETCH(int, fault);
    QFETCH(int, action);
    QFETCH(QChar, expected);
    StallMeter::Gap stall;
    runCell(Fault(fault), Action(action), expected, stall);
    if (QTest::currentTestFailed())
        return;
    m_longestStallMs = std::max(m_longestStallMs, stall.stall);
    QVERIFY2(stall.stall < kStallLimitMs, qPrintable(StallMeter::describe(stall)));
}

void TestFaultMatrix::runCell(Fault f, Action a, QChar expected, StallMeter::Gap &stall) {
    Cell cell;
    if (a != Action::Start)
        QVERIFY(cell.start());
    SimGame &game = cell.sim.game();
    ServerContext *context = cell.window->context();

    // What the action works on, chosen before the fault comes.
    QString name;
    qint16 playerId = -1;
    QString address;
    if (a >= Action::Warn && a <= Action::Broadcast) {
        QVERIFY(cell.selectPlayer());
        const SelectedPlayer &p = context->selectedPlayer();
        name = p.SelectedPlayerName;
        playerId = p.SelectedPlayerId;
        address = p.SelectedPlayerAddress;
    }
    if (a == Action::BanRemove)
        QVERIFY(cell.selectBanlistRow(kBannedAddress));
    if (a == Action::Apply)
        cell.window->settingsEditor()->values().pending = {
            *Settings::makePendingChange(Settings::FFPage, 0, QStringLiteral("50"))};
    if (a == Action::Change)
        QVERIFY(cell.selectMap(QStringLiteral("wake")));
    if (a == Action::SetNext)
        QVERIFY(cell.selectMap(QStringLiteral("stalingrad")));
    if (a == Action::BanClear)
        cell.dialogs.answers = {Dialogs::Answer::Yes};
    if (a == Action::AutoMessage) {
        // Switched on in the auto-message window with a 5-minute cycle, the server's own
        // message first; the list and the switch are stored before the fault comes.
        cell.window->pressTab(form1::OptionsTabIndex);
        cell.click(cell.window->optionsTab()->cmdAutoMsg());
        frmAutoMsg *autoMsg = cell.window->autoMsgWindow();
        QVERIFY(autoMsg->isVisible());
        autoMsg->lstAutoMsg()->selectAll();
        autoMsg->cmdAddDel_Click(1);
        QCOMPARE(autoMsg->lstAutoMsg()->model()->rowCount(), 0);
        autoMsg->txtAutoMsg(0)->setText(kAutoMessage);
        autoMsg->cmdAddDel_Click(0);
        autoMsg->Check1()->setChecked(true);
        autoMsg->txtAutoMsg(2)->setText(QStringLiteral("5"));
        autoMsg->cmdAddDel_Click(3);
        QVERIFY(autoMsg->isHidden());
        cell.window->pressTab(form1::PlayersTabIndex);
    }

    if (f == Fault::MapChangeClosesConsole) {
        const int other = (game.currentMapIndex() + 1) % int(game.maps().size());
        QVERIFY(game.changeMap(game.maps().at(other).name));
        QTRY_VERIFY(!cell.window->BfCon()->isConnected());
        // The map that is running now is the one the window is told of at its next cycle.
    }
    cell.sim.setFaults(faultsOf(f));
    // A silent server costs this much real time per exchange.
    if (f == Fault::Silence)
        cell.window->BfCon()->setWaitLimit(250ms);
    if (f == Fault::DropOnce) {
        // Cut once: from the next log-in on the server is well again.
        SimServer *sim = &cell.sim;
        auto armed = std::make_shared<bool>(false);
        QObject::connect(sim, &SimServer::commandReceived, sim,
                         [sim, armed, key = keyCommand(a)](const QString &, const QString &c) {
                             if (!*armed && c.startsWith(key, Qt::CaseInsensitive)) {
                                 *armed = true;
                                 SimFaults cut;
                                 cut.dropMidReply = true;
                                 sim->setFaults(cut);
                             }
                         });
        QObject::connect(sim, &SimServer::loginAttempt, sim, [sim, armed] {
            if (*armed)
                sim->setFaults({});
        });
    }

    const auto files = folderSnapshot(cell.outside.env.programFolder);
    QVERIFY(files.count(QStringLiteral("Practice.cfg")) == 1);
    const qsizetype logBefore = cell.log().size();
    const auto logAfter = [&cell, logBefore] { return cell.log().mid(logBefore); };
    cell.commands.clear();
    cell.banners.clear();
    cell.dialogs.messages.clear();
    QStringList chatBefore = game.chatLog();

    // The action, and how to tell its report.
    std::function<Outcome()> outcome;
    auto autoReport = std::make_shared<Outcome>(None);
    const auto banner = [&cell](const BannerShown &ok, const BannerShown &failed) {
        return [&cell, ok, failed] {
            if (cell.shown(ok.one, ok.two, ok.error))
                return Succeeded;
            if (cell.shown(failed.one, failed.two, failed.error))
                return FailedReport;
            return None;
        };
    };
    const auto logLine = [&logAfter](const QString &ok, const QString &failed) {
        return [&logAfter, ok, failed] {
            const QString added = logAfter();
            if (added.contains(ok))
                return Succeeded;
            if (added.contains(failed))
                return FailedReport;
            return None;
        };
    };
    const BannerShown notConnected{QStringLiteral("Not"), QStringLiteral("Connected"), true};
    const BannerShown broadcastError{QString(), QStringLiteral("Error"), true};
    const QString banBox =
        QStringLiteral("Error in Ban Procedure.\nPlease report this Error to the "
                       "programmer.\nA link to the website is on the Options "
                       "tab.");
    PlayerMenu *menu = cell.window->playerMenu();
    cell.meter.start();
    switch (a) {
    case Action::Start:
        cell.click(cell.players()->cmdStart());
        outcome = [&cell] {
            if (cell.session()->state() == MonitorSession::State::Monitoring &&
                cell.players()->cmdRefresh()->isEnabled())
                return Succeeded;
            if (!cell.dialogs.messages.isEmpty() &&
                cell.session()->state() == MonitorSession::State::NotConnected)
                return FailedReport;
            return None;
        };
        break;
    case Action::Refresh:
        cell.click(cell.players()->cmdRefresh());
        QVERIFY(!cell.players()->cmdRefresh()->isEnabled());
        outcome = [&cell] {
            if (!cell.players()->cmdRefresh()->isEnabled())
                return None;
            return cell.players()->rosterLive() ? Succeeded : FailedReport;
        };
        break;
    case Action::ReLogin:
        cell.click(cell.players()->cmdReLogin());
        outcome = banner({QStringLiteral("Successful"), QStringLiteral("Login"), false},
                         {QStringLiteral("Login"), QStringLiteral("Failed"), true});
        break;
    case Action::Warn:
        menu->choose(QStringLiteral("mnuWarnTK"));
        outcome = banner({QStringLiteral("Warned"), name, false}, broadcastError);
        break;
    case Action::Kick:
        menu->choose(QStringLiteral("mnuKickTK"));
        outcome = banner({QStringLiteral("Kicked"), name, false}, notConnected);
        break;
    case Action::InstaKick:
        menu->choose(QStringLiteral("mnuInstaKick"));
        outcome = banner({QStringLiteral("Kicked"), name, false}, notConnected);
        break;
    case Action::Ban:
    case Action::InstaBan:
        menu->choose(a == Action::Ban ? QStringLiteral("mnuBanTK") : QStringLiteral("mnuInstaBan"));
        outcome = [&cell, name, banBox] {
            if (cell.shown(QStringLiteral("Banned"), name, false))
                return Succeeded;
            if (cell.shown(QStringLiteral("Error"), QString(), true) || cell.asked(banBox))
                return FailedReport;
            return None;
        };
        break;
    case Action::Broadcast:
        menu->choose(QStringLiteral("mnuCustMsg"));
        cell.players()->txtCust()->setPlainText(QStringLiteral("Round ends in five minutes"));
        menu->cmdCust_Click(1);
        outcome =
            banner({QStringLiteral("Message"), QStringLiteral("Sent"), false}, broadcastError);
        break;
    case Action::BanRemove:
        cell.window->banlistMenu()->mnuRemove_Click();
        outcome = logLine(QStringLiteral("> admin.removeAddressFromBanlist ") + kBannedAddress,
                          QStringLiteral("> Unable to remove from Banlist"));
        break;
    case Action::BanClear:
        cell.window->banlistMenu()->mnuClearBan_Click();
        outcome = logLine(QStringLiteral("> admin.clearBanList"),
                          QStringLiteral("Unable to Clear Banlist"));
        break;
    case Action::Retrieve:
        cell.click(cell.admin()->cmdRetrieve());
        QVERIFY(cell.window->settingsEditor()->retrieving());
        outcome = [&cell, &logAfter] {
            if (cell.window->settingsEditor()->retrieving())
                return None;
            return logAfter().contains(QStringLiteral("Unable to Retrieve Settings")) ? FailedReport
                                                                                      : Succeeded;
        };
        break;
    case Action::Apply:
        runGuarded(cell.window->settingsEditor()->cmdApplySettings_Click(), QStringLiteral("apply"),
                   lcSettings);
        outcome = [&cell, &logAfter] {
            const QString added = logAfter();
            if (cell.asked(QStringLiteral("Error Applying Settings.  Try again?")) ||
                added.contains(QStringLiteral("> Unable to set ")) ||
                added.contains(QStringLiteral("= Unable to Connect =")))
                return FailedReport;
            if (added.contains(QStringLiteral("New Settings Applied")) &&
                cell.window->settingsEditor()->values().pending.isEmpty())
                return Succeeded;
            return None;
        };
        break;
    case Action::Change:
        cell.click(cell.maps()->cmdAdminMaps(0));
        outcome = banner({QStringLiteral("Changing to "), QStringLiteral("wake"), false},
                         {QStringLiteral("Unable to"), QStringLiteral("Change Maps"), true});
        break;
    case Action::Restart:
        cell.click(cell.maps()->cmdAdminMaps(1));
        outcome = banner({QStringLiteral("Restarting "), context->serverStatus().MapName, false},
                         {QStringLiteral("Unable to"), QStringLiteral("Restart"), true});
        break;
    case Action::SetNext:
        cell.click(cell.maps()->cmdAdminMaps(2));
        outcome = [&cell, &logAfter] {
            if (logAfter().contains(QStringLiteral("> admin.SetNextLevel stalingrad")))
                return Succeeded;
            if (cell.shown(QStringLiteral("Unable to Set"), QStringLiteral("Next Map"), true))
                return FailedReport;
            return None;
        };
        break;
    case Action::Pause:
        QVERIFY(!cell.window->cmdPause()->isChecked());
        cell.click(cell.window->cmdPause());
        outcome = [&cell] {
            ActionButton *pause = cell.window->cmdPause();
            if (!pause->isChecked())
                return FailedReport;
            return pause->hoverTextColor() == colorFromBgr(MapControls::PausedHoverColor)
                       ? Succeeded
                       : None;
        };
        break;
    case Action::ConsoleMessage: {
        QLineEdit *input = cell.admin()->consoleInput();
        input->setText(QStringLiteral("Server restarts at noon"));
        QTest::keyClick(input, Qt::Key_Return);
        outcome = banner({QStringLiteral("Message Sent"), QString(), false},
                         {QStringLiteral("Unable to"), QStringLiteral("Send Message"), true});
        break;
    }
    case Action::AutoMessage:
        // One cycle of the minute timer on the program's clock.
        // Its report: delivered, or a line in the console log.
        QObject::connect(cell.window->autoMsgScheduler(), &AutoMsgScheduler::messageSent,
                         cell.window->autoMsgScheduler(),
                         [autoReport](const QString &, bool delivered) {
                             *autoReport = delivered ? Succeeded : FailedReport;
                         });
        for (int minute = 0; minute < 5; ++minute)
            cell.clock.advance(60000);
        outcome = [autoReport, &logAfter] {
            const bool logged =
                logAfter().contains(QStringLiteral("Auto message not sent: ") + kAutoMessage);
            if (*autoReport == FailedReport && !logged)
                return None;
            return *autoReport;
        };
        break;
    case Action::Count:
        QFAIL("no such action");
    }

    // Every action says "No reply" on the banner, or in the console log, when nothing
    // could tell what the server did.
    outcome = [reported = outcome, &cell, &logAfter] {
        const Outcome seen = reported();
        if (seen != None)
            return seen;
        for (const BannerShown &b : std::as_const(cell.banners))
            if (b.two == QLatin1String("No reply"))
                return NotKnown;
        const QString added = logAfter();
        for (const char *line :
             {"> No reply to ", "= No Reply from the Server =", "Auto message sent, no reply: "})
            if (added.contains(QLatin1String(line)))
                return NotKnown;
        return None;
    };
    const Outcome ended = cell.await(outcome);
    cell.meter.stop();
    stall = cell.meter.longest();
    const QString reports = [&cell] {
        QStringList out;
        for (const BannerShown &b : cell.banners)
            out << QStringLiteral("[%1|%2%3]").arg(b.one, b.two, b.error ? "|error" : "");
        for (const FakeDialogs::Message &m : cell.dialogs.messages)
            out << QStringLiteral("box: ") + m.text;
        return out.join(QLatin1Char(' '));
    }();
    QVERIFY2(ended != None, qPrintable(QStringLiteral("no report in time; seen: ") + reports +
                                       QStringLiteral("; sent: ") + cell.commands.join(", ")));
    const char got = ended == Succeeded ? 'o' : ended == NotKnown ? 'u' : 'f';
    QVERIFY2(expected == QLatin1Char('e') || expected == QLatin1Char(got),
             qPrintable(QStringLiteral("ended '%1'; seen: %2; sent: %3")
                            .arg(QChar::fromLatin1(got), reports, cell.commands.join(", "))));

    // A reported success is one on the server.
    if (ended == Succeeded) {
        const QString sentText = [&] {
            const QStringList now = game.chatLog();
            return now.mid(chatBefore.size()).join(QLatin1Char('\n'));
        }();
        switch (a) {
        case Action::Warn:
            QVERIFY(sentText.contains(QStringLiteral("WARNING!!! ") + name));
            break;
        case Action::Kick:
        case Action::InstaKick:
            QVERIFY(!game.playerById(playerId));
            break;
        case Action::Ban:
        case Action::InstaBan:
            QVERIFY(!game.playerById(playerId));
            QVERIFY(game.banList().contains(PlayerAdmin::hostOf(address)));
            break;
        case Action::Broadcast:
            QVERIFY(sentText.contains(QStringLiteral("Round ends in five minutes")));
            break;
        case Action::BanRemove:
            QVERIFY(!game.banList().contains(kBannedAddress));
            break;
        case Action::BanClear:
            QVERIFY(game.banList().isEmpty());
            break;
        case Action::Apply:
            QCOMPARE(game.settings().number(QStringLiteral("admin.soldierFFRatio")), 0.5);
            break;
        case Action::Change:
            QCOMPARE(game.currentMap().name, QStringLiteral("wake"));
            break;
        case Action::SetNext:
            QCOMPARE(game.maps().at(game.nextMapIndex()).name, QStringLiteral("stalingrad"));
            break;
        case Action::Pause:
            QVERIFY(game.paused());
            break;
        case Action::ConsoleMessage:
            QVERIFY(sentText.contains(QStringLiteral("Server restarts at noon")));
            break;
        case Action::AutoMessage:
            QVERIFY(sentText.contains(kAutoMessage));
            break;
        default:
            break;
        }
    }

    // Nothing goes out twice, unless the reply was lost and the action tried again; then
    // within the action's bound of attempts.
    const int mayRepeat = losesReplies(f) ? kMaxCommandAttempts : 1;
    for (const QString &command : std::as_const(cell.commands)) {
        if (command.isEmpty())
            continue;
        QVERIFY2(
            cell.commands.count(command) <= mayRepeat,
            qPrintable(command +
                       QStringLiteral(" sent %1 times; sent: ").arg(cell.commands.count(command)) +
                       cell.commands.join(", ")));
    }

    // Every file of the program's folder is still there, unchanged.
    QVERIFY(folderSnapshot(cell.outside.env.programFolder) == files);
    // Any dialog the action raised is one of those it may raise.
    for (const FakeDialogs::Message &m : cell.dialogs.messages)
        QVERIFY2(m.title == QStringLiteral("Connection Error") || m.text == banBox ||
                     m.text.startsWith(QStringLiteral("Error Applying")) ||
                     m.text == QStringLiteral("Are you sure?"),
                 qPrintable(m.text));
}

void TestFaultMatrix::initTestCase() {
    Application::prepare();
    // Some 300 windows start and stop here; their routine log lines would bury a failure.
    QLoggingCategory::setFilterRules(
        QStringLiteral("sentrel.*.debug=false\nsentrel.*.info=false\n"
                       "sentrel.profiles.warning=false\n"
                       "sentrel.console.warning=false\nqt.qpa.*=false"));
}

void TestFaultMatrix::cleanupTestCase() {
    qInfo("longest stall of the event loop in any cell: %.1f ms", m_longestStallMs);
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
