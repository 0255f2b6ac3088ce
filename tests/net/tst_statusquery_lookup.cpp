/*
 * Checks LookupPlayerAddresses against a ScriptedConsole on loopback. Each test scripts the
 * console's answer to game.listplayers, runs a lookup for a roster, and compares the results: the
 * console ids and addresses filled in, the commands sent, the connections made and whether the
 * session was logged in again. The Fixture aims a BFCP session at the console with a 150 ms wait
 * limit, so a console that never answers costs one short wait. Most tests open the session first,
 * but closedConsoleIsLoggedInAgain leaves it closed. The last test runs a whole StatusQuery
 * refresh, with a UDP peer answering the status query and a FakeClock moving time.
 */
#include "console/bfcp.h"
#include "status/addresslookup.h"
#include "status/statusquery.h"
#include "support/fakeclock.h"
#include "support/scriptedconsole.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace std::chrono_literals;

namespace {

// Wraps the text as the only reply string, with a closing NUL, framed by ScriptedConsole::reply as
// a string count followed by length-prefixed strings.
QByteArray listReply(const QString &text) {
    return ScriptedConsole::reply({text.toLatin1() + '\0'});
}

QString line(int id, const QString &name, const QString &address) {
    return QStringLiteral("Id:%1 - %2 is remote ip: %3\n").arg(id, 2).arg(name, address);
}

PlayerRecord named(const QString &name) {
    PlayerRecord p;
    p.Name = name;
    return p;
}

// Counts game.listplayers over every packet the console recorded, including more than one in the
// same packet.
int listCommands(const ScriptedConsole &server) {
    int n = 0;
    for (const ScriptedConsole::Packet &p : server.packets)
        n += p.commands.count(QStringLiteral("game.listplayers"));
    return n;
}

struct Fixture {
    ScriptedConsole server;
    BFCP session;
    Fixture() {
        session.setWaitLimit(150ms);
        session.setHostname(QStringLiteral("127.0.0.1"));
        session.setPort(server.port());
        session.setUsername(QStringLiteral("admin"));
        session.setPassword(QStringLiteral("secret"));
    }
    // Login is only tried when Connect succeeds.
    bool open() {
        const bool connected = QCoro::waitFor(session.Connect());
        return connected && QCoro::waitFor(session.Login());
    }
    // The player count passed is always the roster's own size.
    AddressLookup lookup(const Roster &roster, bool mayReconnect = true,
                         std::function<bool()> stillWanted = {}) {
        return QCoro::waitFor(LookupPlayerAddresses(&session, roster, int(roster.size()),
                                                    mayReconnect, std::move(stillWanted)));
    }
};

} // namespace

class TestStatusQueryLookup : public QObject {
    Q_OBJECT
private slots:
    void addressesAndIdsFromTheConsole();
    void closedConsoleIsLoggedInAgain_data();
    void closedConsoleIsLoggedInAgain();
    void emptyReplyRenewsTheConsoleOnce();
    void garbledReplyRenewsAndAsksAgain();
    void noRenewalWhenNotAllowed();
    void emptyServerAsksNothing();
    void wholeCycleWithTheConsole();
};

void TestStatusQueryLookup::addressesAndIdsFromTheConsole() {
    Fixture f;
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return listReply(line(1, "Al", "10.0.0.5:14567") +
                         line(12, "Id: 1 - Al is remote ip: 6.6.6.6:6", "10.0.0.12:14567") +
                         line(3, "  Zong ", "10.0.0.3:14567")
                             .replace("\n", " hash:0123456789abcdef0123456789abcdef\n"));
    };
    QVERIFY(f.open());
    const AddressLookup result = f.lookup(
        {named("Al"), named("Id: 1 - Al is remote ip: 6.6.6.6:6"), named("Zong"), named("Bo")});
    // A reply that parses is used as it is: one command and no renewal.
    QCOMPARE(result.commandsSent, 1);
    QVERIFY(!result.reconnected);
    QCOMPARE(result.roster[0].Address, QStringLiteral("10.0.0.5:14567"));
    QCOMPARE(result.roster[0].ConsoleId, 1);
    QCOMPARE(result.roster[1].Address, QStringLiteral("10.0.0.12:14567"));
    QCOMPARE(result.roster[1].ConsoleId, 12);
    QCOMPARE(result.roster[2].Address, QStringLiteral("10.0.0.3:14567"));
    QCOMPARE(result.roster[2].ConsoleId, 3);
    QCOMPARE(result.roster[3].Address, QString());
    QCOMPARE(result.roster[3].ConsoleId, -1);
}

void TestStatusQueryLookup::closedConsoleIsLoggedInAgain_data() {
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("mayReconnect");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("connections");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<bool>("consoleLost");

    // Each row gives whether the verdict accepts the log-in, whether renewal is allowed and
    // whether the lookup is still wanted, then the expected connection count, whether Al gets id 4
    // and whether the console is reported lost; a refused log-in still makes one connection.
    QTest::newRow("logged in again") << true << true << true << 1 << true << false;
    QTest::newRow("log-in refused") << false << true << true << 1 << false << true;
    QTest::newRow("already renewed this refresh") << true << false << true << 0 << false << true;
    QTest::newRow("monitoring stopped") << true << true << false << 0 << false << false;
}

void TestStatusQueryLookup::closedConsoleIsLoggedInAgain() {
    QFETCH(bool, accepted);
    QFETCH(bool, mayReconnect);
    QFETCH(bool, wanted);
    QFETCH(int, connections);
    QFETCH(bool, matched);
    QFETCH(bool, consoleLost);
    // The server closed the console (as it does at every map change).
    Fixture f;
    // The console writes this byte after both credentials; the "log-in refused" row uses 0x00.
    f.server.verdict = accepted ? 0x01 : 0x00;
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return listReply(line(4, "Al", "10.0.0.5:14567"));
    };
    // QTest fails the test when a message declared here is never printed. So these name the log
    // lines the renewal must produce: the notice for every attempted renewal, and the warning only
    // when that log-in is refused.
    if (connections == 1)
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("console is closed.*again")));
    if (consoleLost && connections == 1)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not log in")));
    // The session was never opened here, so the lookup finds the console closed before sending
    // anything; stillWanted returns the row's wanted value.
    const AddressLookup result = f.lookup({named("Al")}, mayReconnect, [wanted] { return wanted; });
    QCOMPARE(f.server.connections, connections);
    QCOMPARE(result.reconnected, connections == 1);
    QCOMPARE(result.commandsSent, matched ? 1 : 0);
    QCOMPARE(result.roster[0].ConsoleId, matched ? 4 : -1);
    QCOMPARE(result.consoleLost, consoleLost);
}

void TestStatusQueryLookup::emptyReplyRenewsTheConsoleOnce() {
    Fixture f;
    // An empty reply makes the console write nothing. The lookup waits out the 150 ms limit,
    // renews once and asks again, which gives two commands and two connections (counting the one
    // from open()), and Al stays unmatched.
    f.server.replier = [](const ScriptedConsole::Packet &) { return QByteArray(); };
    QVERIFY(f.open());
    const AddressLookup result = f.lookup({named("Al")});
    QVERIFY(result.reconnected);
    QCOMPARE(result.commandsSent, 2);
    QCOMPARE(f.server.connections, 2);
    // Polled, since the console records each packet in its own readyRead handler.
    QTRY_COMPARE(listCommands(f.server), 2);
    QCOMPARE(result.roster[0].ConsoleId, -1);
}

void TestStatusQueryLookup::garbledReplyRenewsAndAsksAgain() {
    Fixture f;
    int asked = 0;
    f.server.replier = [&asked](const ScriptedConsole::Packet &) {
        // The first answer is the console's error text for an unknown method, which does not read
        // as a list. The second, after renewal, is a proper line whose id and address are used.
        return ++asked == 1
                   ? listReply("Error  (1): game.listplayers\nError : Unknown object or method!\n")
                   : listReply(line(4, "Al", "10.0.0.5:14567"));
    };
    QVERIFY(f.open());
    const AddressLookup result = f.lookup({named("Al")});
    QVERIFY(result.reconnected);
    QCOMPARE(f.server.connections, 2);
    QCOMPARE(result.roster[0].ConsoleId, 4);
    QCOMPARE(result.roster[0].Address, QStringLiteral("10.0.0.5:14567"));
}

void TestStatusQueryLookup::noRenewalWhenNotAllowed() {
    Fixture f;
    f.server.replier = [](const ScriptedConsole::Packet &) {
        // An unreadable line comes before a good one; with renewal forbidden, the lookup sticks to
        // one command and one connection.
        return listReply("garbage\n" + line(4, "Al", "10.0.0.5:14567"));
    };
    QVERIFY(f.open());
    const AddressLookup result = f.lookup({named("Al")}, false);
    QVERIFY(!result.reconnected);
    QCOMPARE(result.commandsSent, 1);
    QCOMPARE(f.server.connections, 1);
    // What could be read is still used.
    QCOMPARE(result.roster[0].ConsoleId, 4);
}

void TestStatusQueryLookup::emptyServerAsksNothing() {
    Fixture f;
    QVERIFY(f.open());
    // An empty roster with count 0, so no command may reach the console.
    const AddressLookup result = QCoro::waitFor(LookupPlayerAddresses(&f.session, {}, 0));
    QCOMPARE(result.commandsSent, 0);
    QCOMPARE(listCommands(f.server), 0);
}

void TestStatusQueryLookup::wholeCycleWithTheConsole() {
    Fixture f;
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return listReply(line(2, "Alpha", "10.0.0.2:14567") + line(5, "Bravo", "10.0.0.5:14567"));
    };
    QVERIFY(f.open());

    // Stands in for the server's status port: the "\info\" request gets the server facts, and any
    // other datagram gets the two players Alpha and Bravo.
    QUdpSocket peer;
    // Port 0 lets the system choose; the query is then aimed at whatever localPort() reports.
    peer.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&peer, &QUdpSocket::readyRead, &peer, [&peer] {
        while (peer.hasPendingDatagrams()) {
            const QNetworkDatagram d = peer.receiveDatagram();
            const QByteArray reply =
                d.data() == "\\info\\"
                    ? QByteArray("\\hostname\\H\\mapname\\wake\\maxplayers\\8\\numplayers\\2"
                                 "\\final\\\\queryid\\1.1")
                    : QByteArray("\\deaths_0\\1\\kills_0\\1\\ping_0\\1\\playername_0\\Alpha"
                                 "\\score_0\\1\\team_0\\1\\deaths_1\\2\\kills_1\\2\\ping_1\\2"
                                 "\\playername_1\\Bravo\\score_1\\2\\team_1\\2\\final\\"
                                 "\\queryid\\2.1");
            peer.writeDatagram(reply, d.senderAddress(), d.senderPort());
        }
    });

    FakeClock clock;
    StatusQuery query(&clock);
    query.setServerAddress(QStringLiteral("127.0.0.1"));
    query.setQueryPort(peer.localPort());
    query.setConsole(&f.session);
    QSignalSpy ready(&query, &StatusQuery::rosterReady);
    query.SendStatusQuery(StatusQuery::kInfoRequest);
    // Waits until DatagramCount() reports 1 before moving time; advancing the fake clock by 100 ms
    // then lets any sleep of the query up to that length resume.
    QTRY_COMPARE(query.DatagramCount(), 1);
    clock.advance(100);
    QTRY_COMPARE(ready.count(), 1);
    // The snapshot carries the UDP roster joined with the console's addresses and ids, and the
    // whole refresh asks the console exactly once.
    const StatusSnapshot s = ready.at(0).at(0).value<StatusSnapshot>();
    QCOMPARE(s.roster.size(), 2);
    QCOMPARE(s.roster[0].Address, QStringLiteral("10.0.0.2:14567"));
    QCOMPARE(s.roster[0].ConsoleId, 2);
    QCOMPARE(s.roster[1].ConsoleId, 5);
    QCOMPARE(listCommands(f.server), 1);
}

QTEST_GUILESS_MAIN(TestStatusQueryLookup)
#include "tst_statusquery_lookup.moc"
