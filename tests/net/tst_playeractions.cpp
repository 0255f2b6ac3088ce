// Kicks, bans, warnings and banlist changes against the practice server in this process,
// with a clock that moves by itself: what the players and the server see, what the
// banner and the console log report, and where the retries stop.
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

const QHostAddress kHost(QStringLiteral("127.0.0.43"));

struct RecordingBanner final : StatusBanner {
    QList<QStringList> shown;
    QCoro::Task<> ShowStatusMessage(QString one, QString two, int errorFlag, int seconds) override {
        shown << QStringList{one, two, QString::number(errorFlag), QString::number(seconds)};
        co_return;
    }
};

struct RecordingCountdown final : CountdownDisplay {
    QStringList lines;
    QString name;
    bool visible = false;
    int endedWith = -1;
    std::function<void()> onStart;
    std::function<void()> onTick;
    void startCountdown(const QString &one, const QString &two, bool show) override {
        lines << one;
        name = two;
        visible = show;
        if (onStart)
            onStart();
    }
    void setCountdownLine(const QString &one) override {
        lines << one;
        if (onTick)
            onTick();
    }
    void endCountdown(int imageIndex) override { endedWith = imageIndex; }
};

struct RecordingLog final : ConsoleLog {
    QStringList lines;
    void appendLine(const QString &line) override { lines << line; }
};

QStringList row(const QString &one, const QString &two, int error, int seconds) {
    return {one, two, QString::number(error), QString::number(seconds)};
}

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
    std::unique_ptr<PlayerActions> actions;
    QStringList commands;

    Fixture() : sim(config()) {
        clock.setAutoAdvance(true);
        env.clock = &clock;
        env.dialogs = &dialogs;
        settings.KickDelay = 3;
        context = std::make_unique<ServerContext>(env, settings);
        context->setBanner(&banner);
        context->setConsoleLog(&log);
        actions = std::make_unique<PlayerActions>(*context, countdown);
        Practice::aim(*context->BfCon(), kHost, 100ms);
        Practice::recordCommands(sim, commands);
    }
    static SimConfig config() { return Practice::config(3); }
    bool open() { return Practice::open(sim, *context->BfCon(), kHost); }
    // Selects the server's player at index as the roster's right-click would.
    SimPlayer select(int index) {
        const SimPlayer p = sim.game().players().at(index);
        context->selectedPlayer() = {p.name.trimmed(), qint16(p.id), p.address};
        return p;
    }
    bool onServer(int id) const {
        for (const SimPlayer &p : sim.game().players())
            if (p.id == id)
                return true;
        return false;
    }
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
};

} // namespace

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
    void banRetriesAreBounded();
    void banOfAPlayerWhoLeftIsTakenOnTheRetry();
    void banWithoutReplyListEndsWithTheErrorBox();
    void instantKickRetriesAreBounded();
    void warnAndMessageReports_data();
    void warnAndMessageReports();
    void removeBan_data();
    void removeBan();
    void removeBanFailing_data();
    void removeBanFailing();
    void clearBanlist_data();
    void clearBanlist();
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
    QCOMPARE(PlayerAdmin::isAddress(text), sendable);
}

void TestPlayerActions::kick_data() {
    QTest::addColumn<int>("delay");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("three seconds")
        << 3 << QStringList{"3 Kicking", "2 Kicking", "1 Kicking", "0 Kicking"};
    QTest::newRow("no delay") << 0 << QStringList{"0 Kicking"};
}

void TestPlayerActions::kick() {
    QFETCH(int, delay);
    QFETCH(QStringList, lines);
    Fixture f;
    f.settings.KickDelay = qint16(delay);
    QVERIFY(f.open());
    const SimPlayer p = f.select(1);
    QSignalSpy query(f.actions.get(), &PlayerActions::statusQueryRequested);
    QSignalSpy refresh(f.actions.get(), &PlayerActions::refreshRequested);

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("KICKING ") + p.name + " for TK\r\n"));

    QCOMPARE(f.sim.game().chatLog(), QStringList{"KICKING " + p.name + " for TK"});
    QVERIFY(!f.onServer(p.id));
    QCOMPARE(f.startingWith("admin."), QStringList{"admin.kickplayer " + QString::number(p.id)});
    QCOMPARE(f.countdown.lines, lines);
    QCOMPARE(f.countdown.name, p.name.trimmed());
    QVERIFY(f.countdown.visible);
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
    QVERIFY(f.sim.game().removePlayer(p.id));
    QObject::connect(&f.sim, &SimServer::loginAttempt,
                     [&f] { f.sim.game().addPlayer(QStringLiteral("Back")); });
    QSignalSpy query(f.actions.get(), &PlayerActions::statusQueryRequested);
    QSignalSpy refresh(f.actions.get(), &PlayerActions::refreshRequested);

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QVERIFY(!f.onServer(p.id));
    QCOMPARE(f.sim.game().players().size(), 2);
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
    f.countdown.onStart = [&f] { f.silence(true); };

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QCOMPARE(f.startingWith("admin.kickplayer").size(), 1);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Not", "Connected", 1, 3)});
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kKickImage);
}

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
    f.countdown.onTick = [&f] { f.actions->cancelCountdown(); };

    QCoro::waitFor(f.actions->KickPlayer(QStringLiteral("bye")));

    QVERIFY(f.onServer(p.id));
    QVERIFY(f.startingWith("admin.").isEmpty());
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Cancelled", p.name.trimmed(), 0, 2)});
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kKickImage);
    QCOMPARE(running.size(), 2);
    QVERIFY(!f.actions->countdownRunning());
}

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
    QCOMPARE(f.countdown.lines, lines);
    QCOMPARE(f.countdown.visible, visible);
    QCOMPARE(f.clock.sleptMs() >= 3000, waited);
    QCOMPARE(f.context->banlist()->entries(), (QList<BanEntry>{{p.address, p.name.trimmed()}}));
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Banned", p.name.trimmed(), 0, 2)});
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kBanImage);
}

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

void TestPlayerActions::banRetriesAreBounded() {
    Fixture f;
    QVERIFY(f.open());
    f.select(0);
    // Every reply to the ban is cut off once the announcement is out: nothing confirms it.
    f.countdown.onStart = [&f] {
        SimFaults cut;
        cut.dropMidReply = true;
        f.sim.setFaults(cut);
    };
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING"), 99));

    QCOMPARE(f.startingWith("admin.addAddressToBanList").size(), 3);
    QCOMPARE(logins.size(), 2);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Error", "", 1, 2)});
    QVERIFY(f.context->banlist()->isEmpty());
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

void TestPlayerActions::banWithoutReplyListEndsWithTheErrorBox() {
    Fixture f;
    QVERIFY(f.open());
    f.select(0);
    f.countdown.onStart = [&f] { f.silence(); };

    QCoro::waitFor(f.actions->BanPlayer(QStringLiteral("BANNING"), 0));

    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("VARN - Sentrel Error"));
    QCOMPARE(f.dialogs.messages[0].text,
             QStringLiteral("Error in Ban Procedure.\nPlease report this Error to the "
                            "programmer.\nA link to the website is on the Options tab."));
    QVERIFY(f.banner.shown.isEmpty());
    // The countdown does not stay up pulsing.
    QCOMPARE(f.countdown.endedWith, PlayerAdmin::kBanImage);
}

void TestPlayerActions::instantKickRetriesAreBounded() {
    Fixture f;
    QVERIFY(f.open());
    f.context->selectedPlayer() = {QStringLiteral("Gone"), 77, QStringLiteral("10.2.2.2:1000")};
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCoro::waitFor(f.actions->instantKick());

    QCOMPARE(f.commands, QStringList(3, "admin.kickplayer 77"));
    QCOMPARE(logins.size(), 2);
    QCOMPARE(f.banner.shown, QList<QStringList>{row("Not", "Connected", 1, 3)});
}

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
    if (serverDown)
        f.silence(true);
    const QString text = QStringLiteral("WARNING!!! Joe stop");
    QCoro::waitFor(isWarning ? f.actions->warn(text) : f.actions->message(text));
    QCOMPARE(f.banner.shown, QList<QStringList>{report});
    // A silent server still carries the command out; only its answer is lost.
    if (!serverDown)
        QCOMPARE(f.sim.game().chatLog(), QStringList{text});
}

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

    QVERIFY(QCoro::waitFor(f.actions->removeBan(row)));

    const QString address = entries.at(row).address;
    // The command carries the address even for a row that shows a name.
    QCOMPARE(f.commands, QStringList{"admin.removeAddressFromBanList " + address});
    QVERIFY(!f.sim.game().banList().contains(address));
    entries.removeAt(row);
    QCOMPARE(f.context->banlist()->entries(), entries);
    QCOMPARE(f.log.lines, QStringList{"> admin.removeAddressFromBanlist " + address});
}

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
        f.silence(true);

    QVERIFY(!QCoro::waitFor(f.actions->removeBan(0)));

    QCOMPARE(f.context->banlist()->rowCount(), 1);
    QCOMPARE(f.sim.game().banList(), QStringList{"10.6.6.6"});
    QCOMPARE(f.log.lines, QStringList{"> Unable to remove from Banlist"});
    QCOMPARE(f.banner.shown, QList<QStringList>{report});
}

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
        f.silence(true);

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

QTEST_GUILESS_MAIN(TestPlayerActions)
#include "tst_playeractions.moc"
