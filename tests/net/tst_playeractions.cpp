// Kicks, bans, warnings and banlist changes against the practice server in this process,
// with a clock that moves by itself: what the players and the server see, what the
// banner and the console log report, and where the retries stop.
#include "admin/actionrecord.h"
#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "console/bfcp.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "support/fakeclock.h"
#include "support/fakedialogs.h"
#include "support/practice.h"
#include "util/consolelog.h"
#include "util/statusbanner.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The loopback address the practice server is started on. Practice::aim points the context's
// console session at it and Practice::open opens against it, so both sides of each test meet here.
const QHostAddress kHost(QStringLiteral("127.0.0.43"));

// Stores each status message as four strings: both text lines, the error flag and the seconds.
// Tests can then compare the whole history against rows built by row(). It finishes at once with
// co_return, so an awaiting action goes straight on.
struct RecordingBanner final : StatusBanner {
    QList<QStringList> shown;
    QCoro::Task<> ShowStatusMessage(QString one, QString two, int errorFlag, int seconds) override {
        shown << QStringList{one, two, QString::number(errorFlag), QString::number(seconds)};
        co_return;
    }
};

// Records what the countdown display is told and lets a test step in at a chosen moment. onStart
// fires once the countdown has begun. onTick fires on each later line. Tests use these hooks to
// close the console, change the selection or cancel in the middle of a kick or ban.
struct RecordingCountdown final : CountdownDisplay {
    QStringList lines;
    QString name;
    bool visible = false;
    // Stays -1 until endCountdown is called, so a comparison with kKickImage or kBanImage also
    // proves that the countdown was closed.
    int endedWith = -1;
    std::function<void()> onStart;
    std::function<void()> onTick;
    // The start line goes into lines ahead of the tick lines. With KickDelay 3, kick expects "3
    // Kicking" from here and then three ticks down to "0 Kicking". With delay 0 the single "0
    // Kicking" comes from here, and onTick never runs.
    void startCountdown(const QString &one, const QString &two, bool show) override {
        lines << one;
        name = two;
        visible = show;
        // Runs after name and visibility are stored, so the hook sees the countdown as already
        // started.
        if (onStart)
            onStart();
    }
    // Each tick adds its line before the hook runs. A hook that closes the console therefore acts
    // after the first tick's line is recorded.
    void setCountdownLine(const QString &one) override {
        lines << one;
        if (onTick)
            onTick();
    }
    // Only the image index is kept; tests check it against PlayerAdmin's kick or ban image.
    void endCountdown(int imageIndex) override { endedWith = imageIndex; }
};

// Keeps every console log line in order, so tests compare the exact lines, including their "> "
// prefixes.
struct RecordingLog final : ConsoleLog {
    QStringList lines;
    void appendLine(const QString &line) override { lines << line; }
};

// Keeps every recorded action in order.
struct RecordingRecorder final : ActionRecorder {
    QList<RecordedAction> actions;
    void record(const RecordedAction &action) override { actions << action; }
    // Gives an empty string when nothing was recorded, so a comparison with an outcome then fails
    // cleanly instead of calling last() on an empty list.
    QString lastOutcome() const { return actions.isEmpty() ? QString() : actions.last().outcome; }
};

// Builds the same four-string shape RecordingBanner stores: line one, line two, error flag,
// seconds. For example, row("Not", "Connected", 1, 3) is the failed-reconnect report.
QStringList row(const QString &one, const QString &two, int error, int seconds) {
    return {one, two, QString::number(error), QString::number(seconds)};
}

// A fresh practice server, clock, context and recorders for each test, so no state leaks between
// rows. Members are built in declaration order: sim first from config(), then env and settings are
// filled in before the ServerContext is made from them. countdown is declared before actions, so
// it outlives the PlayerActions that holds it.
struct Fixture {
    SimServer sim;
    FakeClock clock{5000};
    FakeDialogs dialogs;
    Environment env;
    ActiveSettings settings;
    std::unique_ptr<ServerContext> context;
    RecordingBanner banner;
    RecordingCountdown countdown;
    RecordingLog log;
    RecordingRecorder recorder;
    std::unique_ptr<PlayerActions> actions;
    QStringList commands;

    Fixture() : sim(config()) {
        // With auto-advance, the countdown's sleeps do not hold up the test. sleptMs() still
        // totals them, which kick and ban check against the configured delay.
        clock.setAutoAdvance(true);
        env.clock = &clock;
        env.dialogs = &dialogs;
        // The default delay gives three ticks after the start line. The onTick hooks in other
        // tests depend on that. kick sets its own value after construction and expects the change
        // to take effect.
        settings.KickDelay = 3;
        context = std::make_unique<ServerContext>(env, settings);
        context->setBanner(&banner);
        context->setConsoleLog(&log);
        context->setRecorder(&recorder);
        actions = std::make_unique<PlayerActions>(*context, countdown);
        Practice::aim(*context->BfCon(), kHost, 100ms);
        // Every command the server receives lands in commands. startingWith and the "received"
        // counts are read from here.
        Practice::recordCommands(sim, commands);
    }
    // select(2) in ban needs at least three players on the practice server.
    static SimConfig config() { return Practice::config(3); }
    bool open() { return Practice::open(sim, *context->BfCon(), kHost); }
    // Selects the server's player at index as the roster's right-click would.
    SimPlayer select(int index) {
        const SimPlayer p = sim.game().players().at(index);
        // The console id is narrowed to qint16. The address keeps its port, and ban later strips
        // it with section(':', 0, 0).
        context->selectedPlayer() = {p.name.trimmed(), qint16(p.id), p.address};
        return p;
    }
    // Linear search by console id over the server's current players; this is the ground truth for
    // whether a kick took effect.
    bool onServer(int id) const {
        for (const SimPlayer &p : sim.game().players())
            if (p.id == id)
                return true;
        return false;
    }
    // Prefix match that ignores case, so counts do not depend on how a command's name is
    // capitalised.
    QStringList startingWith(const QString &prefix) const {
        QStringList out;
        for (const QString &c : commands)
            if (c.startsWith(prefix, Qt::CaseInsensitive))
                out << c;
        return out;
    }
    void silence(bool refuseLogin = false) {
        SimFaults f;
        f.silentConsole = true;
        f.refuseLogin = refuseLogin;
        sim.setFaults(f);
    }
    // The server closes the console, as at a map change, and the session has seen it.
    bool closeConsole() {
        // The wait ends as soon as the session reports itself disconnected. It gives up after 5000
        // ms and returns false, which callers turn into a test failure.
        sim.dropConnections();
        return QTest::qWaitFor([this] { return !context->BfCon()->isConnected(); }, 5000);
    }
    // The console is closed and the server refuses every new log-in.
    bool shutOut() {
        SimFaults f;
        f.refuseLogin = true;
        sim.setFaults(f);
        // Login is refused before the drop, so the session's reconnect after closeConsole cannot
        // succeed.
        return closeConsole();
    }
    // From a countdown's step: the first time only.
    void closeConsoleOnce() {
        // onTick runs on every tick. The flag limits the close to the first tick, so a reconnect
        // made by the action is not torn down again on later ticks.
        if (!closedOnce)
            QVERIFY(closeConsole());
        closedOnce = true;
    }
    void shutOutOnce() {
        if (!closedOnce)
            QVERIFY(shutOut());
        closedOnce = true;
    }
    // Shared by both Once helpers. A fixture uses only one of them per test.
    bool closedOnce = false;
};

} // namespace

// Each slot with a _data partner runs once per row added there; the others run once.
class TestPlayerActions : public QObject {
    Q_OBJECT
private slots:
    void addressRule_data();
    void addressRule();
    void kick_data();
    void kick();
    void kickRetriedOnceAfterReconnect();
    void kickFailsWhenReconnectFails();
    void kickTakesThePlayerAtItsStart();
    void cancelledCountdownSendsNothing();
    void ban_data();
    void ban();
    void banOfAnAddressAlreadyListed();
    void banRefusedWithoutSendableTarget_data();
    void banRefusedWithoutSendableTarget();
    void banWhoseCheckCannotBeReadIsNotKnown();
    void banOfAPlayerWhoLeftIsTakenOnTheRetry();
    void banThatCannotReachTheServer();
    void instantKickRetriesAreBounded();
    void warnAndMessageReports_data();
    void warnAndMessageReports();
    void removeBan_data();
    void removeBan();
    void removeBanFailing_data();
    void removeBanFailing();
    void clearBanlist_data();
    void clearBanlist();
    void outcomesWhenRepliesAreLost_data();
    void outcomesWhenRepliesAreLost();
};

void TestPlayerActions::addressRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sendable");
    QTest::newRow("plain") << "10.0.0.7" << true;
    QTest::newRow("with port") << "10.0.0.7:2753" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("octet over 255") << "10.0.0.256" << false;
    QTest::newRow("three octets") << "10.0.7" << false;
    QTest::newRow("port 0") << "10.0.0.7:0" << false;
    QTest::newRow("port too big") << "10.0.0.7:65536" << false;
    QTest::newRow("second command") << "10.0.0.7\nadmin.clearBanList" << false;
    QTest::newRow("line feed after it") << "10.0.0.7\n" << false;
    QTest::newRow("line feed after the port") << "10.0.0.7:2753\n" << false;
    QTest::newRow("trailing words") << "10.0.0.7 x" << false;
    QTest::newRow("name") << "host.example" << false;
}

void TestPlayerActions::addressRule() {
    QFETCH(QString, text);
    QFETCH(bool, sendable);
    // Checks the rule directly, without a server or fixture.
    QCOMPARE(PlayerAdmin::isAddress(text), sendable);
}

void TestPlayerActions::kick_data() {
    QTest::addColumn<int>("delay");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("three seconds")
        << 3 << QStringList{"3 Kicking", "2 Kicking", "1 Kicking", "0 Kicking"};
    QTest::newRow("no delay") << 0 << QStringList{"0 Kicking"};
}

// A plain kick with a given delay. The announcement reaches the chat log without its trailing
// "\r\n". The only admin. command the server sees is the kick itself. Afterwards one status query
// is requested and no full refresh.
void TestPlayerActions::kick() {
    QFETCH(int, delay);
    QFETCH(QStringList, lines);
    Fixture f;
    f.settings.KickDelay = qint16(delay);
    QVERIFY(f.open());
    const SimPlayer p = f.select(1);
    QSignalSpy query(f.actions.get(), &PlayerActions::statusQueryRequested);
    QSignalSpy refresh(f.actions.get(), &PlayerActions::refreshRequested);

    // waitFor drives the coroutine to its end while the event loop keeps the practice server
    // answering.
    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("KICKING ") + p.name + " for TK\r\n"));

    QCOMPARE(f.sim.game().chatLog(), QStringList{"KICKING " + p.name + " for TK"});
    QVERIFY(!f.onServer(p.id));
    QCOMPARE(f.startingWith("admin."), QStringList{"admin.kickplayer " + QString::number(p.id)});
    QCOMPARE(f.countdown.lines, lines);
    QCOMPARE(f.countdown.name, p.name.trimmed());
    QVERIFY(f.countdown.visible);
    // For example, a delay of 3 means at least 3000 ms must have been slept on the fake clock.
    QCOMPARE(f.clock.sleptMs() >= delay * 1000, true);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Kicked", p.name.trimmed(), 0, 2)});
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kKickImage);
    QCOMPARE(query.size(), 1);
    QCOMPARE(refresh.size(), 0);
}

void TestPlayerActions::kickRetriedOnceAfterReconnect() {
    Fixture f;
    QVERIFY(f.open());
    // The player is gone when the first kick arrives and back, under the same console
    // id, by the time the console has been renewed.
    const SimPlayer p = f.select(0);
    // The first kickplayer is sent for an id that no longer exists. Each login attempt then
    // re-adds a player, so the retry after reconnecting finds one again.
    QVERIFY(f.sim.game().removePlayer(p.id));
    QObject::connect(&f.sim, &SimServer::loginAttempt,
                     [&f] { f.sim.game().addPlayer(QStringLiteral("Back")); });
    QSignalSpy query(f.actions.get(), &PlayerActions::statusQueryRequested);
    QSignalSpy refresh(f.actions.get(), &PlayerActions::refreshRequested);

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QVERIFY(!f.onServer(p.id));
    // Start with three, remove one, re-add one, and the successful second kick leaves two.
    QCOMPARE(f.sim.game().players().size(), 2);
    // Exactly one retry: the refused kick and the one after the reconnect.
    QCOMPARE(f.startingWith("admin.kickplayer").size(), 2);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Kicked", p.name.trimmed(), 0, 2)});
    // After a reconnect the whole picture is refreshed, not just the roster.
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(query.size(), 0);
}

void TestPlayerActions::kickFailsWhenReconnectFails() {
    Fixture f;
    QVERIFY(f.open());
    f.select(0);
    // The console is shut at the first tick and every new login is refused, so the kick never
    // reaches the server.
    f.countdown.onTick = [&f] { f.shutOutOnce(); };

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QVERIFY(f.startingWith("admin.kickplayer").isEmpty());
    // The failure shows as an error banner (flag 1, three seconds) and is recorded as Failed. The
    // countdown is still closed with the kick image.
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Not", "Connected", 1, 3)});
    QCOMPARE(f.recorder.lastOutcome(), RecordedAction::Failed);
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kKickImage);
}

// The target is fixed when KickPlayer starts. A later change of selection during the countdown
// does not redirect the kick.
void TestPlayerActions::kickTakesThePlayerAtItsStart() {
    Fixture f;
    QVERIFY(f.open());
    const SimPlayer first = f.select(0);
    const SimPlayer second = f.sim.game().players().at(1);
    // A right-click on another player while the countdown runs.
    f.countdown.onTick = [&f] { f.select(1); };

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QVERIFY(!f.onServer(first.id));
    QVERIFY(f.onServer(second.id));
}

void TestPlayerActions::cancelledCountdownSendsNothing() {
    Fixture f;
    QVERIFY(f.open());
    const SimPlayer p = f.select(0);
    QSignalSpy running(f.actions.get(), &PlayerActions::countdownRunningChanged);
    // Cancelling at the first tick must stop the kick before any admin command is written.
    f.countdown.onTick = [&f] { f.actions->cancelCountdown(); };

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QVERIFY(f.onServer(p.id));
    QVERIFY(f.startingWith("admin.").isEmpty());
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Cancelled", p.name.trimmed(), 0, 2)});
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kKickImage);
    // Two changes: running when the countdown starts, not running once it is cancelled.
    QCOMPARE(running.size(), 2);
    QVERIFY(!f.actions->countdownRunning());
}

// Mode 0 runs the visible countdown over the fixture's three-second delay. Mode 99 shows only "0
// Banning", hidden, with no sleep.
void TestPlayerActions::ban_data() {
    QTest::addColumn<qint16>("mode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("waited");
    QTest::newRow("counted") << qint16(0)
                             << QStringList{"3 Banning", "2 Banning", "1 Banning", "0 Banning"}
                             << true << true;
    QTest::newRow("instant") << qint16(99) << QStringList{"0 Banning"} << false << false;
}

// A ban sends the kick and then the ban, each as its own admin command. The server lists the bare
// address, while the context's banlist keeps the address with port and the trimmed name. One full
// refresh is requested.
void TestPlayerActions::ban() {
    QFETCH(qint16, mode);
    QFETCH(QStringList, lines);
    QFETCH(bool, visible);
    QFETCH(bool, waited);
    Fixture f;
    QVERIFY(f.open());
    const SimPlayer p = f.select(2);
    QSignalSpy refresh(f.actions.get(), &PlayerActions::refreshRequested);

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING ") + p.name, mode));

    QVERIFY(!f.onServer(p.id));
    QCOMPARE(f.sim.game().banList(), QStringList{p.address.section(':', 0, 0)});
    QCOMPARE(f.startingWith("admin."), (QStringList{"admin.kickplayer " + QString::number(p.id),
                                                    "admin.addAddressToBanList " + p.address}));
    // Nothing else: no empty command, which the console protocol does not have.
    QCOMPARE(f.commands.size(), 3);
    QVERIFY(!f.commands.contains(QString()));
    QCOMPARE(f.countdown.lines, lines);
    QCOMPARE(f.countdown.visible, visible);
    QCOMPARE(f.clock.sleptMs() >= 3000, waited);
    QCOMPARE(f.context->banlist()->entries(), (QList<BanEntry>{{p.address, p.name.trimmed()}}));
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Banned", p.name.trimmed(), 0, 2)});
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kBanImage);
}

// A banlist row with the bare address counts as already banned for a player shown with a port. The
// player is still kicked, but no row is added, no banner is shown and no refresh is requested.
void TestPlayerActions::banOfAnAddressAlreadyListed() {
    Fixture f;
    QVERIFY(f.open());
    const SimPlayer p = f.select(0);
    // The server lists the bare address; the roster shows it with the port.
    f.context->banlist()->setEntries({{p.address.section(':', 0, 0), QString()}});
    QSignalSpy refresh(f.actions.get(), &PlayerActions::refreshRequested);

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("again"), 0));

    QVERIFY(!f.onServer(p.id));
    QCOMPARE(f.context->banlist()->rowCount(), 1);
    QVERIFY(f.banner.shown.isEmpty());
    QCOMPARE(refresh.size(), 0);
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kBanImage);
}

// Each row makes the target unsendable: an empty address, an address that carries a second command
// after a line feed, or a console id of -1.
void TestPlayerActions::banRefusedWithoutSendableTarget_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("id");
    QTest::newRow("empty address") << "" << 1;
    QTest::newRow("address with a second command") << "10.1.1.1\nadmin.clearBanList" << 1;
    QTest::newRow("no console id") << "10.1.1.1:2000" << -1;
}

void TestPlayerActions::banRefusedWithoutSendableTarget() {
    QFETCH(QString, address);
    QFETCH(int, id);
    Fixture f;
    QVERIFY(f.open());
    f.sim.game().ban(QStringLiteral("10.9.9.9"));
    f.context->selectedPlayer() = {QStringLiteral("Mallory"), qint16(id), address};

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING Mallory"), 0));

    QVERIFY(f.commands.isEmpty());
    QCOMPARE(f.sim.game().banList(), QStringList{"10.9.9.9"});
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Error", "Mallory", 1, 2)});
    QVERIFY(f.context->banlist()->isEmpty());
}

// From the start of the countdown every reply is cut off. The session reconnects once and asks for
// the banlist once. Because that check cannot be read either, the ban is reported as sent with no
// reply and recorded as Unknown, without a second ban or a message box.
void TestPlayerActions::banWhoseCheckCannotBeReadIsNotKnown() {
    Fixture f;
    QVERIFY(f.open());
    f.select(0);
    // Every reply is cut off once the announcement is out: the ban runs, and neither its
    // reply nor the banlist that would tell can be read.
    f.countdown.onStart = [&f] {
        SimFaults cut;
        cut.dropMidReply = true;
        f.sim.setFaults(cut);
    };
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING"), 99));

    QCOMPARE(f.startingWith("admin.addAddressToBanList").size(), 1);
    QCOMPARE(f.startingWith("admin.listBannedAddresses").size(), 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Ban Sent", "No reply", 1, 3)});
    QCOMPARE(f.recorder.lastOutcome(), RecordedAction::Unknown);
    QVERIFY(f.context->banlist()->isEmpty());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestPlayerActions::banOfAPlayerWhoLeftIsTakenOnTheRetry() {
    Fixture f;
    QVERIFY(f.open());
    // A player who already left, or whose kick went through in an attempt whose reply
    // was lost: the kick part is refused, the ban of the repeated attempt decides.
    f.context->selectedPlayer() = {QStringLiteral("Gone"), 77, QStringLiteral("10.2.2.2:1000")};
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING Gone"), 99));

    QCOMPARE(f.startingWith("admin.kickplayer").size(), 2);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Banned", "Gone", 0, 2)});
    QCOMPARE(f.context->banlist()->entries(),
             (QList<BanEntry>{{QStringLiteral("10.2.2.2:1000"), QStringLiteral("Gone")}}));
    QVERIFY(f.sim.game().banList().contains(QStringLiteral("10.2.2.2")));
}

// The console closes at the first tick and the one login attempt is refused, so no admin command
// is ever written. The failure goes to the banner, not a message box.
void TestPlayerActions::banThatCannotReachTheServer() {
    Fixture f;
    QVERIFY(f.open());
    f.select(0);
    // The console closes during the countdown and the server lets nobody in again.
    f.countdown.onTick = [&f] { f.shutOutOnce(); };
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING"), 0));

    QVERIFY(f.startingWith("admin.").isEmpty());
    QCOMPARE(logins.size(), 1);
    QVERIFY(f.dialogs.messages.isEmpty());
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Error", "", 1, 2)});
    QCOMPARE(f.recorder.lastOutcome(), RecordedAction::Failed);
    // The countdown does not stay up pulsing.
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kBanImage);
}

// The instant kick sends no announcement. It tries id 77 three times with two reconnects in
// between, then stops with the Not Connected banner.
void TestPlayerActions::instantKickRetriesAreBounded() {
    Fixture f;
    QVERIFY(f.open());
    f.context->selectedPlayer() = {QStringLiteral("Gone"), 77, QStringLiteral("10.2.2.2:1000")};
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCoro::waitFor(f.actions->instantKick());

    // QStringList(3, s) is three copies of the same command, so any extra or different command
    // fails the comparison.
    QCOMPARE(f.commands, QStringList(3, "admin.kickplayer 77"));
    QCOMPARE(logins.size(), 2);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Not", "Connected", 1, 3)});
}

// A warning names the selected player on success. A message says "Message Sent". Both fail with an
// empty first line and "Error".
void TestPlayerActions::warnAndMessageReports_data() {
    QTest::addColumn<bool>("isWarning");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QStringList>("report");
    QTest::newRow("warned") << true << false << row("Warned", "Joe", 0, 2);
    QTest::newRow("warning failed") << true << true << row("", "Error", 1, 2);
    QTest::newRow("message sent") << false << false << row("Message", "Sent", 0, 2);
    QTest::newRow("message failed") << false << true << row("", "Error", 1, 2);
}

void TestPlayerActions::warnAndMessageReports() {
    QFETCH(bool, isWarning);
    QFETCH(bool, serverDown);
    QFETCH(QStringList, report);
    Fixture f;
    QVERIFY(f.open());
    f.context->selectedPlayer() = {QStringLiteral("Joe"), 1, QStringLiteral("10.0.0.1:1")};
    // With login refused and the console closed, the broadcast cannot reach the server, so the
    // chat log stays empty.
    if (serverDown)
        QVERIFY(f.shutOut());
    const QString text = QStringLiteral("WARNING!!! Joe stop");
    QCoro::waitFor(isWarning ? f.actions->warn(text) : f.actions->message(text));
    QCOMPARE(f.banner.shown, QList<QStringList>{report});
    QCOMPARE(f.sim.game().chatLog(), serverDown ? QStringList() : QStringList{text});
}

// "rows" is how many addresses are banned. "row" is the one removed, and it alone carries a name.
void TestPlayerActions::removeBan_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::newRow("the last remaining row") << 1 << 0;
    QTest::newRow("one of two") << 2 << 1;
}

void TestPlayerActions::removeBan() {
    QFETCH(int, rows);
    QFETCH(int, row);
    Fixture f;
    QVERIFY(f.open());
    QList<BanEntry> entries;
    for (int i = 0; i < rows; ++i) {
        const QString address = QStringLiteral("10.5.5.%1").arg(i + 1);
        f.sim.game().ban(address);
        entries.append({address, i == row ? QStringLiteral("Named") : QString()});
    }
    f.context->banlist()->setEntries(entries);

    // removeBan yields true on success, and removeBanFailing expects false.
    QVERIFY(QCoro::waitFor(f.actions->removeBan(entries.at(row))));

    const QString address = entries.at(row).address;
    // The command carries the address even for a row that shows a name.
    QCOMPARE(f.commands, QStringList{"admin.removeAddressFromBanList " + address});
    QVERIFY(!f.sim.game().banList().contains(address));
    entries.removeAt(row);
    QCOMPARE(f.context->banlist()->entries(), entries);
    QCOMPARE(f.log.lines, QStringList{"> admin.removeAddressFromBanlist " + address});
}

// The two rows fail differently: a refused reconnect reports Not Connected. A text with ';' and a
// second command is not an address, and the error banner shows the text itself.
void TestPlayerActions::removeBanFailing_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QStringList>("report");
    QTest::newRow("reconnect refused") << "10.5.5.5" << true << row("Not", "Connected", 1, 3);
    QTest::newRow("not an address") << "10.5.5.5;admin.clearBanList" << false
                                    << row("Error", "10.5.5.5;admin.clearBanList", 1, 2);
}

void TestPlayerActions::removeBanFailing() {
    QFETCH(QString, address);
    QFETCH(bool, serverDown);
    QFETCH(QStringList, report);
    Fixture f;
    QVERIFY(f.open());
    f.sim.game().ban(QStringLiteral("10.6.6.6"));
    f.context->banlist()->setEntries({{address, QString()}});
    if (serverDown)
        QVERIFY(f.shutOut());

    // In both rows the model keeps its row and the server's list is untouched. The log gets the
    // same failure line.
    QVERIFY(!QCoro::waitFor(f.actions->removeBan(f.context->banlist()->entry(0))));

    QCOMPARE(f.context->banlist()->rowCount(), 1);
    QCOMPARE(f.sim.game().banList(), QStringList{"10.6.6.6"});
    QCOMPARE(f.log.lines, QStringList{"> Unable to remove from Banlist"});
    QCOMPARE(f.banner.shown, QList<QStringList>{report});
}

// The answer travels as an int so the table needs no registered Dialogs type. With the server
// down, the log line has no "> " prefix.
void TestPlayerActions::clearBanlist_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("yes") << int(Dialogs::Answer::Yes) << false << true
                         << QStringList{"> admin.clearBanList"};
    QTest::newRow("no") << int(Dialogs::Answer::No) << false << false << QStringList();
    QTest::newRow("yes, server down")
        << int(Dialogs::Answer::Yes) << true << false << QStringList{"Unable to Clear Banlist"};
}

// The confirmation is asked exactly once, even when the server is down. The banner is never used.
// The server's list is checked only when the server is up.
void TestPlayerActions::clearBanlist() {
    QFETCH(int, answer);
    QFETCH(bool, serverDown);
    QFETCH(bool, cleared);
    QFETCH(QStringList, log);
    Fixture f;
    QVERIFY(f.open());
    f.sim.game().ban(QStringLiteral("10.5.5.5"));
    f.context->banlist()->setEntries({{QStringLiteral("10.5.5.5"), QString()}});
    f.dialogs.answers << Dialogs::Answer(answer);
    if (serverDown)
        QVERIFY(f.shutOut());

    QCOMPARE(QCoro::waitFor(f.actions->clearBanlist()), cleared);

    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Are you sure?"));
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("Clear Banlist"));
    QCOMPARE(f.dialogs.messages[0].icon, Dialogs::Icon::Question);
    QCOMPARE(f.context->banlist()->isEmpty(), cleared);
    if (!serverDown)
        QCOMPARE(f.sim.game().banList().isEmpty(), cleared);
    QCOMPARE(f.log.lines, log);
    if (answer == int(Dialogs::Answer::No))
        QVERIFY(f.commands.isEmpty());
    QVERIFY(f.banner.shown.isEmpty());
}

namespace {

// The eight actions whose reports are checked against what the server actually did.
enum class Act { Warn, Message, Kick, InstantKick, Ban, InstantBan, RemoveBan, ClearBanlist };

enum class Trouble {
    // The command ran; its reply was cut off with the connection, or never came.
    CutAfterRun,
    SilentAfterRun,
    // The console was closed, and the session knew it, before the command was written;
    // for the kick and the ban during their countdown.
    ClosedBefore,
    // The connection closed as the command arrived: written, and not carried out.
    ClosedOnArrival,
};

// The command whose reply the trouble strikes.
QString keyCommand(Act act) {
    switch (act) {
    case Act::Warn:
    case Act::Message:
        return QStringLiteral("game.sayall");
    case Act::Kick:
    case Act::InstantKick:
        return QStringLiteral("admin.kickplayer");
    case Act::Ban:
    case Act::InstantBan:
        return QStringLiteral("admin.addAddressToBanList");
    case Act::RemoveBan:
        return QStringLiteral("admin.removeAddressFromBanList");
    case Act::ClearBanlist:
        return QStringLiteral("admin.clearBanList");
    }
    return {};
}

// A placeholder in the expected banners, replaced by the selected player's trimmed name once the
// test knows it.
const QString kName = QStringLiteral("<name>");
// Banned on the server and listed before every case, so a removal or clear has something to act
// on.
const QString kBanned = QStringLiteral("10.5.5.5");

} // namespace

// Act and Trouble travel as ints. "received" is how many commands starting with the key command
// the server recorded.
void TestPlayerActions::outcomesWhenRepliesAreLost_data() {
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QList<QStringList>>("banner");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("received");
    const QString ok = RecordedAction::Done;
    const QString failed = RecordedAction::Failed;
    const QString unknown = RecordedAction::Unknown;
    using B = QList<QStringList>;
    struct Case {
        const char *name;
        Act act;
        Trouble trouble;
        B banner;
        QStringList log;
        QString outcome;
        int received;
    };
    const B warned{row("Warned", kName, 0, 2)};
    const B sent{row("Message", "Sent", 0, 2)};
    const B warnUnknown{row("Warning Sent", "No reply", 1, 3)};
    const B messageUnknown{row("Message Sent", "No reply", 1, 3)};
    const B kicked{row("Kicked", kName, 0, 2)};
    const B notKicked{row("Not", "Connected", 1, 3)};
    const B banned{row("Banned", kName, 0, 2)};
    // A failed ban reports "Error" with an empty second line.
    const B notBanned{row("Error", "", 1, 2)};
    const QStringList removed{"> admin.removeAddressFromBanlist " + kBanned};
    const QStringList cleared{"> admin.clearBanList"};
    // Broadcasts with a lost reply end Unknown. Kicks, bans, removals and clears with a lost reply
    // end Done, because the check says they ran. A close before writing ends Done after a
    // reconnect. A close as the command arrives ends Failed, with none recorded by the server.
    const Case cases[] = {
        // A broadcast cannot be checked: a lost reply is not known, and never sent again.
        {"warn, reply cut after it ran",
         Act::Warn,
         Trouble::CutAfterRun,
         warnUnknown,
         {},
         unknown,
         1},
        {"warn, no reply after it ran",
         Act::Warn,
         Trouble::SilentAfterRun,
         warnUnknown,
         {},
         unknown,
         1},
        {"warn, closed before it was written", Act::Warn, Trouble::ClosedBefore, warned, {}, ok, 1},
        {"warn, closed as it arrived",
         Act::Warn,
         Trouble::ClosedOnArrival,
         warnUnknown,
         {},
         unknown,
         0},
        {"message, reply cut after it ran",
         Act::Message,
         Trouble::CutAfterRun,
         messageUnknown,
         {},
         unknown,
         1},
        {"message, closed before it was written",
         Act::Message,
         Trouble::ClosedBefore,
         sent,
         {},
         ok,
         1},
        // The player list tells whether a kick ran.
        {"kick, reply cut after it ran", Act::Kick, Trouble::CutAfterRun, kicked, {}, ok, 1},
        {"kick, no reply after it ran", Act::Kick, Trouble::SilentAfterRun, kicked, {}, ok, 1},
        {"kick, console closed during the countdown",
         Act::Kick,
         Trouble::ClosedBefore,
         kicked,
         {},
         ok,
         1},
        {"kick, closed as it arrived",
         Act::Kick,
         Trouble::ClosedOnArrival,
         notKicked,
         {},
         failed,
         0},
        {"instant kick, reply cut after it ran",
         Act::InstantKick,
         Trouble::CutAfterRun,
         kicked,
         {},
         ok,
         1},
        {"instant kick, closed before it was written",
         Act::InstantKick,
         Trouble::ClosedBefore,
         kicked,
         {},
         ok,
         1},
        {"instant kick, closed as it arrived",
         Act::InstantKick,
         Trouble::ClosedOnArrival,
         notKicked,
         {},
         failed,
         0},
        // The banlist tells whether a ban, a removal or a clear ran.
        {"ban, reply cut after it ran", Act::Ban, Trouble::CutAfterRun, banned, {}, ok, 1},
        {"ban, no reply after it ran", Act::Ban, Trouble::SilentAfterRun, banned, {}, ok, 1},
        {"ban, console closed during the countdown",
         Act::Ban,
         Trouble::ClosedBefore,
         banned,
         {},
         ok,
         1},
        {"ban, closed as it arrived", Act::Ban, Trouble::ClosedOnArrival, notBanned, {}, failed, 0},
        {"instant ban, reply cut after it ran",
         Act::InstantBan,
         Trouble::CutAfterRun,
         banned,
         {},
         ok,
         1},
        {"instant ban, closed before it was written",
         Act::InstantBan,
         Trouble::ClosedBefore,
         banned,
         {},
         ok,
         1},
        {"remove ban, reply cut after it ran",
         Act::RemoveBan,
         Trouble::CutAfterRun,
         {},
         removed,
         ok,
         1},
        {"remove ban, closed before it was written",
         Act::RemoveBan,
         Trouble::ClosedBefore,
         {},
         removed,
         ok,
         1},
        {"remove ban, closed as it arrived",
         Act::RemoveBan,
         Trouble::ClosedOnArrival,
         notKicked,
         {"> Unable to remove from Banlist"},
         failed,
         0},
        {"clear banlist, reply cut after it ran",
         Act::ClearBanlist,
         Trouble::CutAfterRun,
         {},
         cleared,
         ok,
         1},
        {"clear banlist, closed before it was written",
         Act::ClearBanlist,
         Trouble::ClosedBefore,
         {},
         cleared,
         ok,
         1},
        {"clear banlist, closed as it arrived",
         Act::ClearBanlist,
         Trouble::ClosedOnArrival,
         {},
         {"Unable to Clear Banlist"},
         failed,
         0},
    };
    // One row per case, named by its description.
    for (const Case &c : cases)
        QTest::newRow(c.name) << int(c.act) << int(c.trouble) << c.banner << c.log << c.outcome
                              << c.received;
}

// The same fixture is used for every act: player 1 is selected and kBanned is on both banlists, so
// each action has a target before its trouble is set.
void TestPlayerActions::outcomesWhenRepliesAreLost() {
    QFETCH(int, act);
    QFETCH(int, trouble);
    QFETCH(QList<QStringList>, banner);
    QFETCH(QStringList, log);
    QFETCH(QString, outcome);
    QFETCH(int, received);
    Fixture f;
    QVERIFY(f.open());
    const SimPlayer p = f.select(1);
    f.sim.game().ban(kBanned);
    f.context->banlist()->setEntries({{kBanned, QString()}});
    const QString key = keyCommand(Act(act));
    // The loss applies only to the next reply of the key command; earlier replies, such as the
    // announcement's, arrive normally.
    switch (Trouble(trouble)) {
    case Trouble::CutAfterRun:
        f.sim.loseNextReply(SimReplyLoss::Cut, key);
        break;
    case Trouble::SilentAfterRun:
        f.sim.loseNextReply(SimReplyLoss::Silent, key);
        break;
    case Trouble::ClosedOnArrival:
        f.sim.loseNextReply(SimReplyLoss::CloseFirst, key);
        break;
    case Trouble::ClosedBefore:
        // After the announcement, while the countdown runs; before the action for the
        // others (the instant ban's announcement then finds it closed).
        if (Act(act) == Act::Kick || Act(act) == Act::Ban)
            f.countdown.onTick = [&f] { f.closeConsoleOnce(); };
        else
            QVERIFY(f.closeConsole());
        break;
    }
    // Queued for every act, but only clearBanlist asks. The message count checked below confirms
    // that no other act shows a box.
    f.dialogs.answers << Dialogs::Answer::Yes;

    switch (Act(act)) {
    case Act::Warn:
        QCoro::waitFor(f.actions->warn(QStringLiteral("WARNING!!! stop it")));
        break;
    case Act::Message:
        QCoro::waitFor(f.actions->message(QStringLiteral("hello all")));
        break;
    case Act::Kick:
        QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("KICKING ") + p.name));
        break;
    case Act::InstantKick:
        QCoro::waitFor(f.actions->instantKick());
        break;
    case Act::Ban:
        QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING ") + p.name, 0));
        break;
    case Act::InstantBan:
        QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING ") + p.name, 99));
        break;
    case Act::RemoveBan:
        QCoro::waitFor(f.actions->removeBan(f.context->banlist()->entry(0)));
        break;
    case Act::ClearBanlist:
        QCoro::waitFor(f.actions->clearBanlist());
        break;
    }

    // Puts the real name in place of the placeholder so the expected rows match what the banner
    // stored.
    for (QStringList &shown : banner)
        shown.replaceInStrings(kName, p.name.trimmed());
    QCOMPARE(f.banner.shown, banner);
    QCOMPARE(f.log.lines, log);
    QCOMPARE(f.recorder.lastOutcome(), outcome);
    // 0 for a command closed on arrival, 1 otherwise: the key command reached the server once and
    // was not sent a second time.
    QCOMPARE(f.startingWith(key).size(), received);
    // No message box, whatever happened.
    QCOMPARE(f.dialogs.messages.size(), Act(act) == Act::ClearBanlist ? 1 : 0);
    // What the report says is what the server did.
    const bool done = outcome == RecordedAction::Done;
    // A kick counts as done only if the player is really gone from the server.
    if (Act(act) == Act::Kick || Act(act) == Act::InstantKick)
        QCOMPARE(!f.onServer(p.id), done);
    // p.ip() is compared because the server's list holds bare addresses.
    if (Act(act) == Act::Ban || Act(act) == Act::InstantBan)
        QCOMPARE(f.sim.game().banList().contains(p.ip()), done);
    // Both start with only kBanned listed, so an empty server list means the removal or clear ran.
    if (Act(act) == Act::RemoveBan || Act(act) == Act::ClearBanlist)
        QCOMPARE(f.sim.game().banList().isEmpty(), done);
}

QTEST_GUILESS_MAIN(TestPlayerActions)
#include "tst_playeractions.moc"
