/*
 * Tests a BFCP console session against a scripted local server, each slot running the session's
 * coroutines to completion with QCoro::waitFor. A Fixture pairs a ScriptedConsole with a session
 * set to a short wait limit and the server's port, and open() connects and then logs in. Most
 * tests then change how the server answers (replier, pieceSize, closeAfterBytes, verdict) before
 * one or more exchanges. They check what the session returned, and what the server saw in packets,
 * connections and overlaps. The later tests use stage() to set up one kind of Trouble and check
 * how far a batch got and what Deliver sends again.
 */
#include "console/bfcp.h"
#include "support/scriptedconsole.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The session's replies keep the string's trailing NUL as a character, so expected texts are built
// with one appended.
QString nul(const QByteArray &text) {
    return QString::fromLatin1(text) + QChar(0);
}

// A session pointed at the scripted server, with short waits so that silence costs
// little real time.
struct Fixture {
    ScriptedConsole server;
    BFCP session;
    Fixture() {
        // With 150 ms, a test whose server stays silent spends little more than that before the
        // exchange gives up with an empty result.
        session.setWaitLimit(150ms);
        session.setHostname(QStringLiteral("127.0.0.1"));
        session.setPort(server.port());
        session.setUsername(QStringLiteral("admin"));
        session.setPassword(QStringLiteral("s3cret"));
    }
    // Connect must succeed before Login runs; the && stops at the first failure, so a failed
    // connect never attempts a log-in.
    bool open() { return QCoro::waitFor(session.Connect()) && QCoro::waitFor(session.Login()); }
};

} // namespace

// Qt Test slots: each slot runs once, and each slot with a _data partner runs once per row that
// partner adds.
class TestBfcp : public QObject {
    Q_OBJECT
private slots:
    void loginEncodesCredentials();
    void loginVerdicts_data();
    void loginVerdicts();
    void connectReusesStoredHostAndPort();
    void noKeyClosesTheConnection();
    void unreachableServer();
    void strayBytesAreNotTakenForReplies();
    void sendCommand2Replies_data();
    void sendCommand2Replies();
    void sendCommandExReplies();
    void sendCommandFivePieces();
    void silentServerThenLateReply();
    void closedMidReplyFailsPromptly();
    void lyingCountClosesTheConnection_data();
    void lyingCountClosesTheConnection();
    void oversizeStringKeepsTheStreamInStep();
    void listings_data();
    void listings();
    void concurrentCallersAreServedInTurn();
    void disconnectEndsWaitingExchanges();
    void abortFlagRules();
    void isLoggedInAndRenew();
    void reconnectConsole();
    void howFarAnExchangeGot_data();
    void howFarAnExchangeGot();
    void cutBatchReplyIsAFailedExchange();
    void concurrentReconnectsShareOneAttempt();
    void deliverySendsAgainOnlyWhatCannotHaveRun_data();
    void deliverySendsAgainOnlyWhatCannotHaveRun();
};

void TestBfcp::loginEncodesCredentials() {
    Fixture f;
    QVERIFY(QCoro::waitFor(f.session.Connect()));
    // An empty password argument keeps the stored one, so the server still receives the password
    // set in the fixture.
    QVERIFY(QCoro::waitFor(f.session.Login(QStringLiteral("Zoe"), QString())));
    QCOMPARE(f.server.username, QStringLiteral("Zoe"));
    QCOMPARE(f.server.password, QStringLiteral("s3cret"));
    // A new user name replaced the stored one; the empty password kept its value.
    QCOMPARE(f.session.Username(), QStringLiteral("Zoe"));
    QCOMPARE(f.session.Password(), QStringLiteral("s3cret"));
}

// Only verdict byte 1 counts as accepted; 0, 2 and 255 are each refused.
void TestBfcp::loginVerdicts_data() {
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0x01 accepts") << 1 << true;
    QTest::newRow("0x00 refuses") << 0 << false;
    QTest::newRow("0x02 refuses") << 2 << false;
    QTest::newRow("0xFF refuses") << 255 << false;
}

void TestBfcp::loginVerdicts() {
    QFETCH(int, verdict);
    QFETCH(bool, accepted);
    Fixture f;
    f.server.verdict = quint8(verdict);
    QVERIFY(QCoro::waitFor(f.session.Connect()));
    QCOMPARE(QCoro::waitFor(f.session.Login()), accepted);
    // A refused log-in leaves the connection for the caller to close.
    QVERIFY(f.session.isConnected());
}

// Host and port are cleared first, so the second Connect() with no arguments can only work if the
// first call stored the ones it was given; the server counting two connections shows both calls
// really connected.
void TestBfcp::connectReusesStoredHostAndPort() {
    Fixture f;
    f.session.setHostname(QString());
    f.session.setPort(0);
    QVERIFY(QCoro::waitFor(f.session.Connect(QStringLiteral("127.0.0.1"), f.server.port())));
    f.session.Disconnect();
    QVERIFY(!f.session.isConnected());
    QVERIFY(QCoro::waitFor(f.session.Connect()));
    QCOMPARE(f.session.Hostname(), QStringLiteral("127.0.0.1"));
    QCOMPARE(f.session.Port(), f.server.port());
    QCOMPARE(f.server.connections, 2);
}

void TestBfcp::noKeyClosesTheConnection() {
    Fixture f;
    f.server.sendKey = false;
    QVERIFY(!QCoro::waitFor(f.session.Connect()));
    QVERIFY(!f.session.isConnected());
}

void TestBfcp::unreachableServer() {
    BFCP session;
    // Listening on port 0 lets the system pick a free port; the probe closes at the end of the
    // block, leaving a port with nothing behind it.
    quint16 freePort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        freePort = probe.serverPort();
    }
    QVERIFY(!QCoro::waitFor(session.Connect(QStringLiteral("127.0.0.1"), freePort)));
    QVERIFY(!session.isConnected());
    // Once connecting fails, a reconnect fails too, and a command sent while unconnected yields an
    // empty string rather than waiting.
    QVERIFY(!QCoro::waitFor(ReconnectConsole(&session)));
    QVERIFY(QCoro::waitFor(session.SendCommand2(QStringLiteral("echo x"))).isEmpty());
}

void TestBfcp::strayBytesAreNotTakenForReplies() {
    Fixture f;
    // Bytes after the key arrive before the credentials go out, and bytes after the
    // verdict before any command: neither may be read as a verdict or a reply.
    f.server.keyBytes += QByteArray("\x01\x01\x01", 3);
    // Three 0x01 bytes after the key would each read as an accepting verdict, and the junk reply
    // after the verdict would answer the next command, if the session took them as replies.
    f.server.afterVerdict = ScriptedConsole::reply({"junk"});
    QVERIFY(QCoro::waitFor(f.session.Connect()));
    // The extra bytes are only wanted for the connection just made, so they are dropped before
    // anything else uses the key.
    f.server.keyBytes.chop(3);
    QVERIFY(QCoro::waitFor(f.session.Login()));
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("echo abc"))), nul("abc"));
}

void TestBfcp::sendCommand2Replies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QString>("expected");
    const QByteArray lines(
        "Id:  1 - Al is remote ip: 10.0.0.5:14567\nId:  2 - Bo is remote ip: 10.0.0.6:14567\n");
    // A single string holding only a NUL is how the server says a command printed nothing; a count
    // of 0 gives a null QString instead.
    QTest::newRow("no-output reply") << ScriptedConsole::reply({QByteArray(1, 0)}) << 0 << nul("");
    QTest::newRow("count 0 gives empty") << ScriptedConsole::int32(0) << 0 << QString();
    QTest::newRow("lines kept with LF")
        << ScriptedConsole::reply({lines + '\0'}) << 0 << QString::fromLatin1(lines) + QChar(0);
    // A piece size of 1 makes the server write one byte at a time, so the reply must be put
    // together across many reads.
    QTest::newRow("single bytes") << ScriptedConsole::reply({lines + '\0'}) << 1
                                  << QString::fromLatin1(lines) + QChar(0);
    // With two strings, SendCommand2 returns the last one only; the piece size of 3 also splits
    // the length prefixes across reads.
    QTest::newRow("last string wins")
        << ScriptedConsole::reply({"first", QByteArray("second\0", 7)}) << 3 << nul("second");
    // The bytes are Windows-1252: 0xEB decodes to ë and 0x80 to the euro sign.
    QTest::newRow("windows-1252") << ScriptedConsole::reply({QByteArray("Zo\xeb \x80\0", 6)}) << 0
                                  << QString::fromUtf8("Zoë €") + QChar(0);
}

void TestBfcp::sendCommand2Replies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, pieceSize);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.open());
    f.server.pieceSize = pieceSize;
    f.server.replier = [reply](const ScriptedConsole::Packet &) { return reply; };
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("game.listplayers"))), expected);
    // The packet on the wire: header, then the command ended by CR NUL.
    const auto &packet = f.server.packets.last();
    QCOMPARE(packet.strings.size(), 2);
    QCOMPARE(packet.strings[0], QByteArray("ConsoleMessage 0"));
    QCOMPARE(packet.strings[1], QByteArray("game.listplayers\r\0", 18));
}

void TestBfcp::sendCommandExReplies() {
    Fixture f;
    QVERIFY(f.open());
    // A one-command packet gets a count of 0, so the later single-command call checks that an
    // empty reply list is returned.
    f.server.replier = [](const ScriptedConsole::Packet &p) {
        if (p.commands.size() == 1)
            return ScriptedConsole::int32(0);
        return ScriptedConsole::reply({QByteArray(1, 0), QByteArray("a\nb\0", 4)});
    };
    const QStringList replies = QCoro::waitFor(
        f.session.SendCommandEx(QStringList{QStringLiteral("admin.kickplayer 3"),
                                            QStringLiteral("admin.addAddressToBanList 10.0.0.5")}));
    // Unlike SendCommand2, SendCommandEx turns each LF into CR LF: "a\nb" comes back as "a\r\nb"
    // plus NUL.
    QCOMPARE(replies, (QStringList{nul(""), nul("a\r\nb")}));
    const auto &packet = f.server.packets.last();
    QCOMPARE(packet.strings.size(), 3);
    // In a batch only the last command ends in CR NUL: the first has 18 characters plus NUL (19
    // bytes), the last 34 plus CR NUL (36 bytes).
    QCOMPARE(packet.strings[1], QByteArray("admin.kickplayer 3\0", 19));
    QCOMPARE(packet.strings[2], QByteArray("admin.addAddressToBanList 10.0.0.5\r\0", 36));
    // A count of 0 is an empty list, like a failure.
    QVERIFY(QCoro::waitFor(f.session.SendCommandEx(QStringList{QStringLiteral("x")})).isEmpty());
    QVERIFY(QCoro::waitFor(f.session.SendCommandEx(QStringList{})).isEmpty());
}

void TestBfcp::sendCommandFivePieces() {
    Fixture f;
    QVERIFY(f.open());
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return ScriptedConsole::reply({QByteArray("one\ntwo\0", 8)});
    };
    QCOMPARE(QCoro::waitFor(f.session.SendCommand(QStringLiteral("game.listmaps"))),
             (QStringList{QStringLiteral("one"), nul("two")}));
    QCOMPARE(f.server.packets.last().strings[1], QByteArray("game.listmaps\r\0", 15));
}

void TestBfcp::silentServerThenLateReply() {
    Fixture f;
    QVERIFY(f.open());
    f.server.replier = [](const ScriptedConsole::Packet &) { return QByteArray(); };
    QVERIFY(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("first"))).isEmpty());
    // The first reply turns up late, then the second command's own: the session must
    // not hand the late one to the second caller.
    f.server.sendNow(ScriptedConsole::reply({QByteArray("late\0", 5)}));
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return ScriptedConsole::reply({QByteArray("mine\0", 5)});
    };
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("second"))), nul("mine"));
}

void TestBfcp::closedMidReplyFailsPromptly() {
    Fixture f;
    QVERIFY(f.open());
    f.session.setWaitLimit(5s);
    // 21 bytes are the count (4), the first length (4), "aaaa" (4) and the second length (4),
    // which makes 16, plus 5 of the 20 b's.
    f.server.closeAfterBytes = 21; // the first string whole, the second cut short
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return ScriptedConsole::reply({"aaaa", "bbbbbbbbbbbbbbbbbbbb", "cccc"});
    };
    QElapsedTimer t;
    t.start();
    // The reply ends at the last string read whole, and the closed socket must end the wait well
    // before the 5 s limit.
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("x"))), QString("aaaa"));
    QVERIFY2(t.elapsed() < 2500, "waited for a connection that was already closed");
    QVERIFY(!f.session.isConnected());
}

void TestBfcp::lyingCountClosesTheConnection_data() {
    QTest::addColumn<QByteArray>("replyBytes");
    // A count of -1 sent as a 32-bit value reads as 0xFFFFFFFF strings; the 64 filler bytes give
    // the reader something to consume.
    QTest::newRow("count 0xFFFFFFFF") << ScriptedConsole::int32(-1) + QByteArray(64, 'x');
    // Strings that each fit but together pass the cap on a whole reply: the ones
    // already read are not handed out as if they were the reply.
    QList<QByteArray> many(Wire::kMaxReplyBytes / Wire::kMaxKeptString + 1,
                           QByteArray(Wire::kMaxKeptString, 'y'));
    QTest::newRow("whole reply over the cap") << ScriptedConsole::reply(many);
}

void TestBfcp::lyingCountClosesTheConnection() {
    QFETCH(QByteArray, replyBytes);
    Fixture f;
    QVERIFY(f.open());
    f.server.replier = [replyBytes](const ScriptedConsole::Packet &) { return replyBytes; };
    QVERIFY(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("x"))).isEmpty());
    QVERIFY(!f.session.isConnected());
    // Having closed the connection, the session must still be able to reconnect and log in again.
    QVERIFY(QCoro::waitFor(ReconnectConsole(&f.session)));
}

void TestBfcp::oversizeStringKeepsTheStreamInStep() {
    Fixture f;
    QVERIFY(f.open());
    f.server.replier = [](const ScriptedConsole::Packet &p) {
        if (p.commands.value(0) == QLatin1String("big"))
            return ScriptedConsole::reply({QByteArray(40000, 'x')});
        return ScriptedConsole::reply({QByteArray("ok\0", 3)});
    };
    // Both calls return nothing for the oversize string, and the next command still gets its own
    // reply, so the long string was read past rather than left in the stream.
    QVERIFY(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("big"))).isEmpty());
    QVERIFY(QCoro::waitFor(f.session.SendCommandEx(QStringList{QStringLiteral("big")})).isEmpty());
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("small"))), nul("ok"));
    QVERIFY(f.session.isConnected());
}

void TestBfcp::listings_data() {
    using Status = BFCP::Listing::Status;
    QTest::addColumn<qint32>("length"); // of the listing's string, its NUL included
    QTest::addColumn<int>("closeAfter");
    QTest::addColumn<Status>("status");
    const qint32 cap = Wire::kMaxReplyBytes;
    // A listing may keep up to the whole-reply cap; one byte more gives TooLong, an empty string
    // list gives NoReply, and a connection closed at byte 20000 of a 40000-byte string also gives
    // NoReply.
    QTest::newRow("longer than a usual reply string") << 40000 << -1 << Status::Read;
    QTest::newRow("as long as the cap on a whole reply") << cap << -1 << Status::Read;
    QTest::newRow("one byte over the cap") << cap + 1 << -1 << Status::TooLong;
    QTest::newRow("no strings") << 0 << -1 << Status::NoReply;
    QTest::newRow("cut off mid-reply") << 40000 << 20000 << Status::NoReply;
}

void TestBfcp::listings() {
    QFETCH(qint32, length);
    QFETCH(int, closeAfter);
    QFETCH(BFCP::Listing::Status, status);
    // A listing of length n is n-1 'a's and a NUL. For length 0, std::max still builds a lone NUL,
    // but the replier then sends no strings at all.
    const QByteArray listing = QByteArray(std::max(length - 1, 0), 'a') + '\0';
    Fixture f;
    QVERIFY(f.open());
    f.server.replier = [&](const ScriptedConsole::Packet &p) {
        const QString command = p.commands.value(0);
        if (command == QLatin1String("list"))
            return ScriptedConsole::reply(length ? QList<QByteArray>{listing}
                                                 : QList<QByteArray>{});
        if (command == QLatin1String("big"))
            return ScriptedConsole::reply({QByteArray(40000, 'x')});
        return ScriptedConsole::reply({QByteArray("ok\0", 3)});
    };
    f.server.closeAfterBytes = closeAfter;
    const BFCP::Listing got = QCoro::waitFor(f.session.SendListing(QStringLiteral("list")));
    QCOMPARE(got.status, status);
    QCOMPARE(got.text,
             status == BFCP::Listing::Status::Read ? QString::fromLatin1(listing) : QString());
    // A cut-off listing leaves no open connection, so the follow-up checks apply only to the rows
    // where the connection stays up.
    if (closeAfter >= 0)
        return;
    // The session stays in step, and the next command's reply has the usual limit again.
    QVERIFY(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("big"))).isEmpty());
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("small"))), nul("ok"));
    QVERIFY(f.session.isConnected());
}

void TestBfcp::concurrentCallersAreServedInTurn() {
    Fixture f;
    QVERIFY(f.open());
    // Each reply is held back one event-loop pass per byte, so the two exchanges would
    // overlap if the session let them.
    f.server.pieceSize = 1;
    f.server.replier = [](const ScriptedConsole::Packet &p) {
        // Each reply is its command letter repeated 20 times plus a NUL, so any mix-up between
        // callers shows in the text.
        return ScriptedConsole::reply({p.commands.value(0).repeated(20).toLatin1() + '\0'});
    };
    auto first = f.session.SendCommand2(QStringLiteral("a"));
    auto second = f.session.SendCommandEx(QStringList{QStringLiteral("b")});
    auto third = f.session.SendCommand2(QStringLiteral("c"));
    // Waiting for the third task first still gives each caller its own reply; the server counts no
    // packet arriving while another is being answered.
    QCOMPARE(QCoro::waitFor(std::move(third)), nul(QByteArray("c").repeated(20)));
    QCOMPARE(QCoro::waitFor(std::move(first)), nul(QByteArray("a").repeated(20)));
    QCOMPARE(QCoro::waitFor(std::move(second)), QStringList{nul(QByteArray("b").repeated(20))});
    QCOMPARE(f.server.packets.size(), 3);
    QCOMPARE(f.server.overlaps, 0);
}

void TestBfcp::disconnectEndsWaitingExchanges() {
    Fixture f;
    QVERIFY(f.open());
    // The 10 s limit and silent server mean only the Disconnect fired after 20 ms can end these
    // exchanges in under 5 s.
    f.session.setWaitLimit(10s);
    f.server.replier = [](const ScriptedConsole::Packet &) { return QByteArray(); };
    auto inFlight = f.session.SendCommand2(QStringLiteral("a"));
    auto queued = f.session.SendCommandEx(QStringList{QStringLiteral("b")});
    QTimer::singleShot(20, &f.session, [&f] { QVERIFY(f.session.Disconnect()); });
    QElapsedTimer t;
    t.start();
    QVERIFY(QCoro::waitFor(std::move(inFlight)).isEmpty());
    QVERIFY(QCoro::waitFor(std::move(queued)).isEmpty());
    QVERIFY(t.elapsed() < 5000);
    // Only the exchange in flight was written; the queued one ends empty without ever reaching the
    // server.
    QCOMPARE(f.server.packets.size(), 1);
    QVERIFY(!f.session.isConnected());
}

void TestBfcp::abortFlagRules() {
    Fixture f;
    // Not connected: Disconnect succeeds and leaves the flag alone.
    QVERIFY(f.session.Disconnect());
    QVERIFY(!f.session.abortFlag());
    QVERIFY(f.open());
    QVERIFY(f.session.Disconnect());
    // Disconnecting a connected session sets the flag; a send while it is set returns empty and
    // leaves it set, and only a new Connect clears it.
    QVERIFY(f.session.abortFlag());
    QVERIFY(QCoro::waitFor(f.session.SendCommandEx(QStringList{QStringLiteral("x")})).isEmpty());
    QVERIFY(f.session.abortFlag());
    QVERIFY(QCoro::waitFor(f.session.Connect()));
    QVERIFY(!f.session.abortFlag());
}

void TestBfcp::isLoggedInAndRenew() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(QCoro::waitFor(f.session.isLoggedIn()));
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return ScriptedConsole::reply({QByteArray("xyz", 3)});
    };
    // "xyz" without its NUL is not the echo.
    QVERIFY(!QCoro::waitFor(f.session.isLoggedIn()));
    // Connected but logged out: the answer of the echo, no new connection.
    QVERIFY(!QCoro::waitFor(f.session.RenewConnection()));
    QCOMPARE(f.server.connections, 1);
    // With no replier set, the server uses its own answers again, under which the earlier echo
    // check passed.
    f.server.replier = nullptr;
    f.session.Disconnect();
    // Once disconnected, renewing opens a second connection and logs in.
    QVERIFY(QCoro::waitFor(f.session.RenewConnection()));
    QCOMPARE(f.server.connections, 2);
}

void TestBfcp::reconnectConsole() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(QCoro::waitFor(ReconnectConsole(&f.session)));
    QCOMPARE(f.server.connections, 2);
    // The reconnect logged in again with the stored password; once the server refuses log-ins,
    // reconnecting reports failure.
    QCOMPARE(f.server.password, QStringLiteral("s3cret"));
    f.server.verdict = 0;
    QVERIFY(!QCoro::waitFor(ReconnectConsole(&f.session)));
}

namespace {

// What the scripted server does to the next exchange.
enum class Trouble {
    None,         // answers every command with the no-output reply
    Refusal,      // answers with the server's error text
    ClosedBefore, // the connection is closed, and the session knows it, before the write
    Silence,      // reads the packet and never answers
    CutReply,     // closes the connection part-way through the reply
    NeverOpened,  // the session was never connected
};

// Sets up one Trouble on the fixture before the exchange under test; None and NeverOpened need
// nothing here, and NeverOpened works because the caller skips open().
void stage(Fixture &f, Trouble trouble) {
    switch (trouble) {
    case Trouble::Refusal:
        f.server.replier = [](const ScriptedConsole::Packet &p) {
            // One error text per command, so the reply's count matches the batch length.
            QList<QByteArray> strings;
            for (int i = 0; i < p.commands.size(); ++i)
                strings.append(QByteArray("Error  (1): x\nError : Wrong syntax!\n\0", 38));
            return ScriptedConsole::reply(strings);
        };
        break;
    case Trouble::ClosedBefore:
        f.server.client()->disconnectFromHost();
        // QTRY_VERIFY keeps the event loop running until the session has seen the close; without
        // it the session could still believe it was connected at the write.
        QTRY_VERIFY(!f.session.isConnected());
        break;
    case Trouble::Silence:
        f.server.replier = [](const ScriptedConsole::Packet &) { return QByteArray(); };
        break;
    case Trouble::CutReply:
        // The count and half of the first string's length, then the door.
        f.server.closeAfterBytes = 4 + 2;
        break;
    case Trouble::None:
    case Trouble::NeverOpened:
        break;
    }
}

} // namespace

void TestBfcp::howFarAnExchangeGot_data() {
    QTest::addColumn<int>("trouble");
    QTest::addColumn<int>("reach");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("packets");
    using R = ConsoleReply::Reach;
    // Only a reply the server gave to every command confirms the batch; the refusal comes back as
    // Replied but not confirmed.
    QTest::newRow("answered") << int(Trouble::None) << int(R::Replied) << true << 1;
    QTest::newRow("refused") << int(Trouble::Refusal) << int(R::Replied) << false << 1;
    QTest::newRow("closed before the write")
        << int(Trouble::ClosedBefore) << int(R::NotWritten) << false << 0;
    QTest::newRow("never connected")
        << int(Trouble::NeverOpened) << int(R::NotWritten) << false << 0;
    QTest::newRow("silent") << int(Trouble::Silence) << int(R::Written) << false << 1;
    QTest::newRow("cut off part-way") << int(Trouble::CutReply) << int(R::Written) << false << 1;
}

void TestBfcp::howFarAnExchangeGot() {
    QFETCH(int, trouble);
    QFETCH(int, reach);
    QFETCH(bool, confirmed);
    QFETCH(int, packets);
    Fixture f;
    if (Trouble(trouble) != Trouble::NeverOpened)
        QVERIFY(f.open());
    stage(f, Trouble(trouble));
    const QStringList commands{QStringLiteral("admin.kickplayer 3"),
                               QStringLiteral("admin.addAddressToBanList 10.0.0.5")};
    const ConsoleReply batch = QCoro::waitFor(f.session.sendBatch(commands));
    QCOMPARE(int(batch.reach), reach);
    QCOMPARE(batch.confirmed(), confirmed);
    // A batch counts as lost exactly when it was written but got no whole reply, since the server
    // may have run it.
    QCOMPARE(batch.lost(), reach == int(ConsoleReply::Reach::Written));
    // A batch that was never written leaves no packet on the server.
    QCOMPARE(f.server.packets.size(), packets);
    if (confirmed)
        QCOMPARE(batch.texts, (QStringList{nul(""), nul("")}));
}

void TestBfcp::cutBatchReplyIsAFailedExchange() {
    Fixture f;
    QVERIFY(f.open());
    f.server.replier = [](const ScriptedConsole::Packet &) {
        return ScriptedConsole::reply(
            {QByteArray("1800\0", 5), QByteArray("500\0", 4), QByteArray("0\0", 2)});
    };
    // The count and the first value whole, then the connection closes.
    f.server.closeAfterBytes = 4 + 4 + 5 + 2;
    const QStringList batch{QStringLiteral("admin.TimeLimit"), QStringLiteral("admin.ScoreLimit"),
                            QStringLiteral("admin.AllowNoseCam")};
    // A batch cut part-way returns an empty list, not the one value already read.
    QVERIFY(QCoro::waitFor(f.session.SendCommandEx(batch)).isEmpty());
    const ConsoleReply cut = QCoro::waitFor(f.session.sendBatch(batch));
    // After the cut the connection is closed, so the next batch is not even written.
    QCOMPARE(cut.reach, ConsoleReply::Reach::NotWritten);
    QVERIFY(QCoro::waitFor(ReconnectConsole(&f.session)));
    // -1 turns the cut off again, so the batch now comes back whole.
    f.server.closeAfterBytes = -1;
    QCOMPARE(QCoro::waitFor(f.session.SendCommandEx(batch)),
             (QStringList{nul("1800"), nul("500"), nul("0")}));
}

void TestBfcp::concurrentReconnectsShareOneAttempt() {
    Fixture f;
    QVERIFY(f.open());
    // A reply under way, trickling in, when a retrieval's retry and the roster lookup's
    // log-in ask for a renewal at the same moment: the exchange ends first, then one
    // renewal serves both.
    f.server.pieceSize = 1;
    auto inFlight = f.session.SendCommand2(QStringLiteral("echo first"));
    auto first = ReconnectConsole(&f.session);
    auto second = ReconnectConsole(&f.session);
    QVERIFY(QCoro::waitFor(std::move(second)));
    QVERIFY(QCoro::waitFor(std::move(first)));
    QCOMPARE(QCoro::waitFor(std::move(inFlight)), nul("first"));
    // Two connections in all: the fixture's first and a single renewal that served both requests,
    // made only after the echo had finished.
    QCOMPARE(f.server.connections, 2);
    QCOMPARE(QCoro::waitFor(f.session.SendCommand2(QStringLiteral("echo up"))), nul("up"));
    // Once it is over, the next one is a renewal of its own.
    QVERIFY(QCoro::waitFor(ReconnectConsole(&f.session)));
    QCOMPARE(f.server.connections, 3);
}

void TestBfcp::deliverySendsAgainOnlyWhatCannotHaveRun_data() {
    QTest::addColumn<int>("trouble");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("connections");
    // Columns: whether the delivery was confirmed, whether it counts as lost, how many packets the
    // server got, and how many connections it saw.
    QTest::newRow("answered") << int(Trouble::None) << true << false << 1 << 1;
    // Never written: sent once more over a fresh log-in.
    QTest::newRow("closed before the write")
        << int(Trouble::ClosedBefore) << true << false << 1 << 2;
    // The server answered that it did not do it: tried again, up to the bound.
    QTest::newRow("refused") << int(Trouble::Refusal) << false << false << 3 << 3;
    // Written, then nothing: it may have run, so it is not sent again.
    QTest::newRow("silent") << int(Trouble::Silence) << false << true << 1 << 1;
    QTest::newRow("cut off part-way") << int(Trouble::CutReply) << false << true << 1 << 1;
}

void TestBfcp::deliverySendsAgainOnlyWhatCannotHaveRun() {
    QFETCH(int, trouble);
    QFETCH(bool, confirmed);
    QFETCH(bool, lost);
    QFETCH(int, packets);
    QFETCH(int, connections);
    Fixture f;
    QVERIFY(f.open());
    stage(f, Trouble(trouble));
    const Delivery d =
        QCoro::waitFor(Deliver(&f.session, QStringList{QStringLiteral("admin.kickplayer 3")}));
    QCOMPARE(d.confirmed(), confirmed);
    QCOMPARE(d.lost(), lost);
    QCOMPARE(f.server.packets.size(), packets);
    // The delivery's own write count must match what the server received.
    QCOMPARE(d.writes, packets);
    QCOMPARE(f.server.connections, connections);
}

// Runs the tests without a GUI; a core event loop still drives the sockets and timers the session
// needs.
QTEST_GUILESS_MAIN(TestBfcp)
#include "tst_bfcp.moc"
