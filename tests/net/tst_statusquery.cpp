/*
 * Drives StatusQuery against a local scripted UDP peer and a fake clock, checking how one refresh
 * cycle runs: an info query, then a players query when the info reply is usable, then a roster
 * sent through rosterReady once a settle delay has passed, or cycleAbandoned when the cycle cannot
 * finish. Each test builds a Fixture, scripts the peer's replier by request text, and calls
 * SendStatusQuery. It then waits on real socket traffic with QTRY_* and moves time only through
 * FakeClock::advance, so each timer deadline is hit exactly. Spies on the query's signals and on
 * its socket's readyRead count what happened without sleeping.
 */
#include "status/statusquery.h"
#include "support/fakeclock.h"
#include "support/statusfixtures.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <functional>

using StatusFixtures::capture;

namespace {

// A status query server for one test: it answers each request with the datagrams the
// test scripts, in the order given.
class ScriptedStatusPeer : public QObject {
public:
    // Binds to port 0 on loopback so the system picks a free port; tests read it back through
    // port() and hand it to the query.
    ScriptedStatusPeer() {
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_socket.receiveDatagram();
                // Every datagram is recorded before any reply, so requests also lists queries the
                // replier ignores by returning an empty list.
                requests << QString::fromLatin1(d.data());
                fromPorts << quint16(d.senderPort());
                // Remembered for sendLate, which must reach the socket that sent the latest query,
                // since each query leaves from a port of its own.
                m_lastPort = quint16(d.senderPort());
                // With no replier set the peer only records; a replier returning several datagrams
                // sends them back to back in list order, which is how tests reorder, repeat or
                // interleave parts.
                if (replier) {
                    for (const QByteArray &reply : replier(d.data()))
                        m_socket.writeDatagram(reply, d.senderAddress(), m_lastPort);
                }
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    // Sends to the port the last request came from, as a late datagram of a reply.
    void sendLate(const QByteArray &bytes) {
        m_socket.writeDatagram(bytes, QHostAddress::LocalHost, m_lastPort);
    }

    // Called with the raw request bytes; the repliers compare them with "\info\" to tell the info
    // query from the players query.
    std::function<QList<QByteArray>(const QByteArray &)> replier;
    QStringList requests;
    // Sender port of each request, kept in step with requests, so a test can check that two
    // queries used different source ports.
    QList<quint16> fromPorts;

private:
    QUdpSocket m_socket;
    quint16 m_lastPort = 0;
};

// Thin wrappers that turn the shared fixtures' text into Latin-1 bytes for a datagram; the two
// take their arguments in different orders, each following its fixture.
QByteArray keyed(int i, int deaths, int kills, int ping, const QString &name, int score, int team) {
    return StatusFixtures::keyed(i, deaths, kills, ping, name, score, team).toLatin1();
}

QByteArray older(int i, int team, int ping, int score, int deaths, int kills, const QString &name) {
    return StatusFixtures::older(i, team, ping, score, deaths, kills, name).toLatin1();
}

// A complete current-layout info reply: its fields end in "final" and it carries query id 10, part
// 1 by default; numPlayers sets how many roster slots the query expects, which is why slot 3 is
// ignored in currentLayoutCycle when it is 3.
QByteArray currentInfo(int numPlayers, int query = 10) {
    return QStringLiteral("\\gameId\\bf1942\\hostname\\Test Server\\mapname\\wake\\maxplayers\\32"
                          "\\numplayers\\%1\\final\\\\queryid\\%2.1")
        .arg(numPlayers)
        .arg(query)
        .toLatin1();
}

// Thirty fields and no "final": the older servers' complete info reply.
QByteArray olderInfo(int numPlayers) {
    return QStringLiteral("\\gamename\\bfield1942\\gamever\\v1.0\\location\\0\\hostname\\Old"
                          "\\hostport\\14567\\mapname\\El Alamein\\gametype\\conquest"
                          "\\numplayers\\%1\\maxplayers\\16\\gamemode\\openplaying\\password\\0"
                          "\\timelimit\\0\\fraglimit\\0\\teamplay\\1\\")
        .arg(numPlayers)
        .toLatin1();
}

// Only the names, so roster order and length can be compared in one QCOMPARE.
QStringList names(const Roster &roster) {
    QStringList out;
    for (const PlayerRecord &p : roster)
        out << p.Name;
    return out;
}

// The StatusSnapshot carried as the first argument of the i-th emission the spy recorded.
StatusSnapshot snapshotAt(const QSignalSpy &spy, int i) {
    return spy.at(i).at(0).value<StatusSnapshot>();
}

// Member order matters: clock and peer are built before query, which takes the clock and, in the
// constructor body, the peer's port; the spies come after query so they can attach to it and to
// the QUdpSocket it owns as a child.
struct Fixture {
    FakeClock clock;
    ScriptedStatusPeer peer;
    StatusQuery query{&clock};
    QSignalSpy ready{&query, &StatusQuery::rosterReady};
    QSignalSpy abandoned{&query, &StatusQuery::cycleAbandoned};
    QSignalSpy started{&query, &StatusQuery::queryStarted};
    // Emitted after the query has read what arrived: a signal that a datagram was handled
    // (or skipped), where waiting a while would prove nothing.
    QSignalSpy reads{query.findChild<QUdpSocket *>(), &QUdpSocket::readyRead};
    Fixture() {
        query.setServerAddress(QStringLiteral("127.0.0.1"));
        query.setQueryPort(peer.port());
    }
};

} // namespace

class TestStatusQuery : public QObject {
    Q_OBJECT
private slots:
    void currentLayoutCycle();
    void olderLayoutCycleBuildsAgainForALateDatagram();
    void incompleteInfoIsAskedAgainAFewTimes();
    void unreadablePlayerCountEndsTheCycle();
    void unansweredQueryEndsTheCycle_data();
    void unansweredQueryEndsTheCycle();
    void missingPartGivesNoRoster();
    void seventhDatagramDoesNotStopLaterCycles();
    void datagramsFromElsewhereAreNotRead();
    void capturedReply();
    void closeEndsTheCycleQuietly();
    void otherRequestsAreNotReadAsARoster();
    void straysAreSkipped_data();
    void straysAreSkipped();
    void olderEmptyServer_data();
    void olderEmptyServer();
};

void TestStatusQuery::currentLayoutCycle() {
    Fixture f;
    // Three parts, sent last first; player 1 straddles parts 1 and 2; slot 3 is stale;
    // part 2 comes twice and a datagram of an older query slips in.
    const QByteArray p1 =
        keyed(0, 3, 7, 45, "Alpha", 9, 1) + "\\deaths_1\\0\\kills_1\\2" + "\\queryid\\11.1";
    // Bravo's deaths and kills sit at the end of part 1 and the rest of player 1 opens part 2, so
    // the query has to merge keys for one index across datagrams.
    const QByteArray p2 = "\\ping_1\\60\\playername_1\\Bravo\\score_1\\2\\team_1\\2" +
                          keyed(2, 5, 5, 5, "Charlie", 5, 1) + "\\queryid\\11.2";
    // Part 3 ends the reply with "final"; slot 3 lies past the three players the info reply
    // announced, so it never reaches the roster.
    const QByteArray p3 = keyed(3, 0, 0, 0, "Left", 0, 1) +
                          "\\teamname_0\\axis\\teamname_1\\allied\\final\\\\queryid\\11.3";
    // Query number 9 is lower than the 11 of the real parts, which marks this datagram as
    // belonging to an older query.
    const QByteArray old = keyed(0, 9, 9, 9, "Ghost", 9, 1) + "\\final\\\\queryid\\9.1";
    f.peer.replier = [&](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {currentInfo(3)};
        // Arrival order is part 3, part 2, the query 9 datagram, part 1, then part 2 again.
        return {p3, p2, old, p1, p2};
    };

    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QCOMPARE(f.query.QueryKind(), StatusQuery::kInfoRequest);
    // The datagram of the older query is skipped; the copy of part 2 is read and dropped.
    QTRY_COMPARE(f.query.DatagramCount(), 4);
    QCOMPARE(f.peer.requests, (QStringList{"\\info\\", "\\players\\"}));
    // Each query goes out from a port of its own.
    QVERIFY(f.peer.fromPorts[0] != f.peer.fromPorts[1]);
    QCOMPARE(f.started.count(), 2);
    // Every part is in, yet nothing has been emitted: the roster only goes out when the fake clock
    // reaches the settle time.
    QVERIFY(f.query.PlayersComplete());

    // The roster waits for the settle time.
    f.clock.advance(99);
    // At 99 ms nothing yet; the 100th millisecond fires the settle timer and emits exactly one
    // snapshot.
    QCOMPARE(f.ready.count(), 0);
    f.clock.advance(1);
    QCOMPARE(f.ready.count(), 1);
    const StatusSnapshot s = snapshotAt(f.ready, 0);
    QCOMPARE(s.status, (ServerStatus{"Test Server", "wake", 3, 32}));
    QCOMPARE(names(s.roster), (QStringList{"Alpha", "Bravo", "Charlie"}));
    QCOMPARE(s.roster[1].Ping, 60);
    QCOMPARE(s.roster[1].Kills, 2);
    // Alpha and Charlie carry team 1 and Bravo team 2, so the count of 2 is of team 1.
    QCOMPARE(s.AxisCount, 2);
    QVERIFY(!f.query.cycleOpen());

    // A finished cycle is not given up later.
    f.clock.advance(10000);
    // 10 s is far past the 3000 ms abandon deadline checked in unansweredQueryEndsTheCycle, so a
    // timer left running would show here.
    QCOMPARE(f.abandoned.count(), 0);
}

void TestStatusQuery::olderLayoutCycleBuildsAgainForALateDatagram() {
    Fixture f;
    f.peer.replier = [](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {olderInfo(2)};
        // Older replies put the query id first; only part 1 arrives, holding player 1, while the
        // info reply announced two players.
        return {"\\queryid\\7.1" + older(1, 2, 50, 3, 1, 4, "Bob")};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.query.DatagramCount(), 1);
    QCOMPARE(f.query.serverStatus().MapName, QStringLiteral("El Alamein"));
    f.clock.advance(100);
    // The roster is built from what has come: one player, one row of defaults.
    QCOMPARE(f.ready.count(), 1);
    // Slot 0 never arrived, so the roster keeps a default row with an empty name there and the
    // snapshot is marked incomplete.
    QCOMPARE(names(snapshotAt(f.ready, 0).roster), (QStringList{"Bob", ""}));
    QVERIFY(!snapshotAt(f.ready, 0).complete);

    // Part 2 of the same query 7 arrives after the roster went out; it reaches the port the
    // players query came from and leads to a second settle and a second snapshot.
    f.peer.sendLate("\\queryid\\7.2" + older(0, 1, 60, 5, 2, 7, "Al"));
    QTRY_COMPARE(f.query.DatagramCount(), 2);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 2);
    const StatusSnapshot s = snapshotAt(f.ready, 1);
    QCOMPARE(names(s.roster), (QStringList{"Al", "Bob"}));
    // Al is on team 1 and Bob on team 2, so one player counts.
    QCOMPARE(s.AxisCount, 1);
    QVERIFY(s.complete);
}

void TestStatusQuery::incompleteInfoIsAskedAgainAFewTimes() {
    Fixture f;
    f.peer.replier = [](const QByteArray &) -> QList<QByteArray> {
        return {olderInfo(2).chopped(1)}; // 29 fields
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    // Each pass: the incomplete reply raises infoRetries, and the repeat goes out exactly 1000 ms
    // later on the fake clock, not at 999.
    for (int retry = 1; retry <= StatusQuery::kMaxInfoRetries; ++retry) {
        QTRY_COMPARE(f.query.infoRetries(), retry);
        QCOMPARE(f.peer.requests.size(), retry);
        // One second later the info query goes out again.
        f.clock.advance(999);
        QCOMPARE(f.peer.requests.size(), retry);
        f.clock.advance(1);
        QTRY_COMPARE(f.peer.requests.size(), retry + 1);
    }
    // The final check expects four info requests in all, the first plus the repeats, and never a
    // players query.
    QTRY_COMPARE(f.abandoned.count(), 1);
    QCOMPARE(f.peer.requests, QStringList(4, "\\info\\"));
    QCOMPARE(f.ready.count(), 0);
    // The values read are kept all the same.
    QCOMPARE(f.query.serverStatus().HostName, QStringLiteral("Old"));
}

void TestStatusQuery::unreadablePlayerCountEndsTheCycle() {
    Fixture f;
    // Captured by reference, so flipping it between refreshes changes what the next info query
    // gets.
    bool broken = true;
    f.peer.replier = [&](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {broken ? QByteArray("\\hostname\\H\\numplayers\\lots\\final\\")
                           : currentInfo(1)};
        return {keyed(0, 1, 1, 1, "Solo", 1, 2) + "\\final\\\\queryid\\12.1"};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.abandoned.count(), 1);
    QCOMPARE(f.peer.requests, QStringList{"\\info\\"});
    QCOMPARE(f.query.serverStatus().HostName, QStringLiteral("H"));

    // The next refresh reads the roster as usual.
    broken = false;
    // A new SendStatusQuery after an abandoned cycle starts again from the info query.
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.query.DatagramCount(), 1);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 1);
    QCOMPARE(names(snapshotAt(f.ready, 0).roster), QStringList{"Solo"});
}

void TestStatusQuery::unansweredQueryEndsTheCycle_data() {
    QTest::addColumn<bool>("portClosed");
    QTest::newRow("silent server") << false;
    QTest::newRow("nobody at the port") << true;
}

void TestStatusQuery::unansweredQueryEndsTheCycle() {
    QFETCH(bool, portClosed);
    Fixture f;
    quint16 port = f.peer.port();
    // The probe gets a free port from the system and is destroyed at the end of this block, so by
    // the time the query sends, nothing listens there.
    if (portClosed) {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
    }
    f.query.setQueryPort(port);
    QUdpSocket *socket = f.query.findChild<QUdpSocket *>();
    // Spied before sending, since a refused datagram can surface as a socket error instead of a
    // readable datagram.
    QSignalSpy errors(socket, &QUdpSocket::errorOccurred);
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    // Whatever the host answers (an ICMP refusal) is no datagram and costs nothing.
    if (portClosed)
        QTRY_VERIFY(!errors.isEmpty() || !f.reads.isEmpty());
    else
        QTRY_COMPARE(f.peer.requests.size(), 1);
    // The deadline is 3000 ms after sending: 2999 leaves the cycle open, one more millisecond
    // abandons it.
    f.clock.advance(2999);
    QCOMPARE(f.abandoned.count(), 0);
    QVERIFY(f.query.cycleOpen());
    f.clock.advance(1);
    QCOMPARE(f.abandoned.count(), 1);
    QVERIFY(!f.query.cycleOpen());
    QCOMPARE(f.ready.count(), 0);
}

void TestStatusQuery::missingPartGivesNoRoster() {
    Fixture f;
    f.peer.replier = [](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {currentInfo(2)};
        // Parts 1 and 3 arrive, part 3 with "final", but part 2 never does.
        return {keyed(0, 1, 1, 1, "A", 1, 1) + "\\queryid\\11.1",
                keyed(1, 1, 1, 1, "B", 1, 2) + "\\final\\\\queryid\\11.3"};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.query.DatagramCount(), 2);
    f.clock.advance(100);
    // With a part missing the settle time emits nothing; the cycle waits for the 3000 ms deadline
    // and ends abandoned.
    QCOMPARE(f.ready.count(), 0);
    f.clock.advance(3000);
    QCOMPARE(f.abandoned.count(), 1);
    QCOMPARE(f.ready.count(), 0);
}

void TestStatusQuery::seventhDatagramDoesNotStopLaterCycles() {
    Fixture f;
    bool seven = true;
    f.peer.replier = [&](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {olderInfo(7)};
        QList<QByteArray> parts;
        // Seven datagrams with one player each, highest player first; the part number 7 - i puts
        // P6 in part 1 and P0 in part 7.
        if (seven) {
            for (int i = 6; i >= 0; --i)
                parts << older(i, 2, i, i, i, i, QStringLiteral("P%1").arg(i)) +
                             QStringLiteral("\\queryid\\20.%1").arg(7 - i).toLatin1();
        } else {
            // Second cycle: the same seven players in one datagram under the new query number 21.
            QByteArray all = "\\queryid\\21.1";
            for (int i = 6; i >= 0; --i)
                all += older(i, 2, i, i, i, i, QStringLiteral("P%1").arg(i));
            parts << all;
        }
        return parts;
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    // All seven are counted as read even though, by the later check, player 0's part did not reach
    // the roster.
    QTRY_COMPARE(f.query.DatagramCount(), 7);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 1);
    // Six stores hold players 6 to 1; player 0 came in the seventh.
    QCOMPARE(names(snapshotAt(f.ready, 0).roster).first(), QStringLiteral("P1"));

    seven = false;
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    // The count restarts with the new cycle, so one datagram read is enough.
    QTRY_COMPARE(f.query.DatagramCount(), 1);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 2);
    QCOMPARE(names(snapshotAt(f.ready, 1).roster),
             (QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6"}));
}

void TestStatusQuery::datagramsFromElsewhereAreNotRead() {
    Fixture f;
    f.peer.replier = [](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {currentInfo(1)};
        // The peer swallows the players query so the test decides which players reply arrives, and
        // when.
        return {};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.peer.requests.size(), 2);
    // Someone else sends a players reply to the status socket's port.
    QUdpSocket rogue;
    rogue.bind(QHostAddress::LocalHost, 0);
    // The rogue socket sends from its own port, not the peer's, aimed at the query's current local
    // port, the one the players query left from.
    rogue.writeDatagram(keyed(0, 9, 9, 9, "Impostor", 99, 1) + "\\final\\\\queryid\\99.1",
                        QHostAddress::LocalHost, f.query.localPort());
    // Sent after the rogue one: had the rogue datagram been let in, it would be read
    // first and its reply, numbered higher, would win.
    f.peer.sendLate(keyed(0, 1, 2, 3, "Real", 4, 2) + "\\final\\\\queryid\\11.1");
    QTRY_VERIFY(f.query.PlayersComplete());
    // Only the peer's datagram is counted; the rogue one was not read as a part.
    QCOMPARE(f.query.DatagramCount(), 1);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 1);
    QCOMPARE(names(snapshotAt(f.ready, 0).roster), QStringList{"Real"});
}

void TestStatusQuery::capturedReply() {
    // The captured \status\ reply of a real server, its info datagram given "final" as
    // an \info\ reply carries it (and no query id: the parts share one), its three parts
    // out of order.
    Fixture f;
    f.peer.replier = [](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\") {
            const QByteArray status = capture("status-1-datagram1.bin");
            // The first captured datagram cut before its query id, with "final" added, gives the
            // same host fields and a player count of 17.
            return {status.left(status.indexOf("\\queryid\\")) + "\\final\\"};
        }
        // The three captured parts arrive in the order 3, 1, 2.
        return {capture("status-1-datagram3.bin"), capture("status-1-datagram1.bin"),
                capture("status-1-datagram2.bin")};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.query.DatagramCount(), 3);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 1);
    const StatusSnapshot s = snapshotAt(f.ready, 0);
    QCOMPARE(s.status.NumPlayers, qint16(17));
    QCOMPARE(s.roster.size(), 17);
    QCOMPARE(s.roster.last().Name, QStringLiteral("zDiogozCraftz"));
}

void TestStatusQuery::closeEndsTheCycleQuietly() {
    Fixture f;
    f.peer.replier = [](const QByteArray &) -> QList<QByteArray> { return {}; };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.peer.requests.size(), 1);
    QVERIFY(f.query.localPort() != 0);
    // Closing while the info query still waits: no repeat, no abandonment and no roster follow,
    // even 10 s later.
    f.query.close();
    // A closed socket has no port a late reply could reach.
    QCOMPARE(f.query.localPort(), quint16(0));
    f.clock.advance(10000);
    QCOMPARE(f.peer.requests.size(), 1);
    QCOMPARE(f.abandoned.count(), 0);
    QCOMPARE(f.ready.count(), 0);
}

void TestStatusQuery::otherRequestsAreNotReadAsARoster() {
    Fixture f;
    f.peer.replier = [](const QByteArray &) -> QList<QByteArray> {
        // A reply with "final" and a query id but no player keys.
        return {"\\number_of_rounds\\1\\final\\\\queryid\\30.1"};
    };
    f.query.SendStatusQuery(QStringLiteral("\\rules\\"));
    QTRY_COMPARE(f.peer.requests, QStringList{"\\rules\\"});
    // Waits until the query has taken the reply off its socket before moving time.
    QTRY_COMPARE(f.reads.count(), 1);
    f.clock.advance(10000);
    QCOMPARE(f.ready.count(), 0);
    QCOMPARE(f.abandoned.count(), 0);
    // Neither signal fires and no cycle is left open, so a request other than the info query is
    // not handled as a roster refresh.
    QVERIFY(!f.query.cycleOpen());
}

void TestStatusQuery::straysAreSkipped_data() {
    QTest::addColumn<bool>("duringInfo");
    QTest::addColumn<QByteArray>("stray");

    // Bytes that make up no usable info reply.
    QTest::newRow("junk while info is asked") << true << QByteArray("\xff\xfe\\junk\\");
    QTest::newRow("late players reply while info is asked")
        << true << keyed(0, 9, 9, 9, "Ghost", 9, 1) + "\\final\\\\queryid\\9.1";
    QTest::newRow("junk ending in final while players are asked")
        << false << QByteArray("\\final\\");
    // A second copy of the info reply arriving while the query waits for players must not be read
    // as a players part, even though it ends in "final".
    QTest::newRow("copy of the info reply while players are asked") << false << currentInfo(2);
    QTest::newRow("players reply to an earlier query")
        << false << keyed(0, 9, 9, 9, "Ghost", 9, 1) + "\\final\\\\queryid\\9.1";
    // Without a query id even a well-formed players reply ending in "final" is skipped.
    QTest::newRow("players reply without a query id")
        << false << keyed(0, 9, 9, 9, "Ghost", 9, 1) + "\\final\\";
}

void TestStatusQuery::straysAreSkipped() {
    QFETCH(bool, duringInfo);
    QFETCH(QByteArray, stray);
    Fixture f;
    const QByteArray players = keyed(0, 1, 2, 3, "Real", 4, 2) + keyed(1, 1, 1, 1, "Two", 1, 1) +
                               "\\final\\\\queryid\\11.1";
    // The stage under test gets only the stray at first; its real reply comes later.
    f.peer.replier = [&](const QByteArray &request) -> QList<QByteArray> {
        const bool info = request == "\\info\\";
        // The stage under test gets the stray instead of its real reply; the other stage gets its
        // real reply, so when players are under test the info stage passes and the players query
        // goes out.
        if (info == duringInfo)
            return {stray};
        return {info ? currentInfo(2) : players};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    const int requests = duringInfo ? 1 : 2;
    QTRY_COMPARE(f.peer.requests.size(), requests);
    // One readyRead per request, so the stray has been taken off the socket before the checks
    // below.
    QTRY_COMPARE(f.reads.count(), requests);

    // Nothing was taken from the stray: no query asked again, no roster, no end.
    f.clock.advance(1000);
    // 1000 ms is the info repeat delay, so a stray taken as an incomplete info reply would have
    // caused another info query by now.
    QCOMPARE(f.peer.requests.size(), requests);
    QCOMPARE(f.ready.count(), 0);
    QCOMPARE(f.abandoned.count(), 0);
    QCOMPARE(f.query.DatagramCount(), 0);
    QVERIFY(f.query.cycleOpen());

    // The real reply goes to the port of the stage under test; in the info case the players query
    // follows and the replier answers it with players.
    f.peer.sendLate(duringInfo ? currentInfo(2) : players);
    QTRY_VERIFY(f.query.PlayersComplete());
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 1);
    QCOMPARE(names(snapshotAt(f.ready, 0).roster), (QStringList{"Real", "Two"}));
    // Exactly one info and one players query: the strays caused no extra requests.
    QCOMPARE(f.peer.requests, (QStringList{"\\info\\", "\\players\\"}));
}

void TestStatusQuery::olderEmptyServer_data() {
    QTest::addColumn<int>("numPlayers");
    QTest::newRow("nobody on the server") << 0;
    // The info reply announces 3 players but the players reply holds none.
    QTest::newRow("the last players left after the info reply") << 3;
}

void TestStatusQuery::olderEmptyServer() {
    QFETCH(int, numPlayers);
    Fixture f;
    // An older server with nobody on it: no player keys and no "final".
    f.peer.replier = [&](const QByteArray &request) -> QList<QByteArray> {
        if (request == "\\info\\")
            return {olderInfo(numPlayers)};
        // A players reply with only a query id, part 1, and no "final".
        return {"\\queryid\\5.1"};
    };
    f.query.SendStatusQuery(StatusQuery::kInfoRequest);
    QTRY_COMPARE(f.query.DatagramCount(), 1);
    f.clock.advance(100);
    QCOMPARE(f.ready.count(), 1);
    const StatusSnapshot s = snapshotAt(f.ready, 0);
    QVERIFY(s.complete);
    // The announced count is replaced by the players found, so 3 becomes 0 in the second row.
    QCOMPARE(s.status.NumPlayers, qint16(0));
    QVERIFY(s.roster.isEmpty());
    QCOMPARE(s.status.HostName, QStringLiteral("Old"));
    f.clock.advance(10000);
    // Such a reply completes the cycle, so the abandon deadline never fires.
    QCOMPARE(f.abandoned.count(), 0);
}

QTEST_GUILESS_MAIN(TestStatusQuery)
#include "tst_statusquery.moc"
