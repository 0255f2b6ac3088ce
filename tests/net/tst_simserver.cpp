// The practice server on loopback sockets: log-in, commands, map changes, the status
// query, and every fault, seen by a raw client and by the program's console session.
#include "simserver.h"

#include "console/bfcp.h"
#include "console/wire.h"
#include "util/cp1252.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Exercises a simulated game server over loopback. Each test starts a SimServer on system-chosen
// ports and drives its TCP console either through RawClient, which writes and parses wire bytes by
// hand, or through the program's BFCP session, and reads its UDP status replies through query().
// Injected faults are set in SimConfig before start or swapped in with setFaults while running.
// Each test then checks what a client sees: timeouts, partial or garbled replies, closed
// connections. QSignalSpy captures what the server reported. Every socket in the file talks to
// kHost.
const QHostAddress kHost(QStringLiteral("127.0.0.5"));

// Runs the event loop until done() holds. Unlike QTest::qWaitFor it does not nap between
// passes, so a server that sends one byte per pass is not slowed to one byte per nap.
bool spinUntil(const std::function<bool()> &done, int ms) {
    // The deadline is checked only after done() fails, so a condition that already holds returns
    // true even when ms is 0.
    QElapsedTimer clock;
    clock.start();
    // The 5 ms repeating timer makes WaitForMoreEvents return at least every 5 ms even when no
    // socket traffic arrives. Without it, processEvents could block on a silent server and the
    // deadline would never be checked.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The credentials match connectAndLogin's defaults and the literals the raw tests send. Tests that
// need long replies or several status datagrams raise players from the default of 6.
SimConfig staticConfig(int players = 6) {
    SimConfig c;
    c.players = players;
    c.maxPlayers = 64;
    c.isStatic = true;
    c.user = QStringLiteral("admin");
    c.password = QStringLiteral("s3cret");
    return c;
}

// A console client written out by hand, so the server's bytes are checked without the
// program's own session code in between.
class RawClient {
public:
    // Each readyRead bumps reads before appending, so a test can tell a reply that arrived byte by
    // byte from one that came in a single read. connected records whether the TCP handshake
    // finished within 2 s.
    explicit RawClient(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            ++reads;
            buffer += socket.readAll();
        });
        socket.connectToHost(kHost, port);
        connected =
            spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 2000);
    }

    // Only waits; it does not consume bytes, so earlier unread bytes count toward n.
    bool waitBytes(qsizetype n, int ms = 2000) {
        return spinUntil([&] { return buffer.size() >= n; }, ms);
    }
    bool waitClosed(int ms = 2000) {
        return spinUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; },
                         ms);
    }
    // Removes the first n bytes. If fewer are buffered, it returns and removes whatever is there.
    QByteArray take(qsizetype n) {
        const QByteArray out = buffer.left(n);
        buffer.remove(0, n);
        return out;
    }
    // The server's first 10 bytes are the log-in key. An empty result means they did not arrive
    // within 2 s, which login turns into -1.
    QByteArray key() { return waitBytes(10) ? take(10) : QByteArray(); }
    // The verdict byte, or -1 when none came.
    int login(const QString &user, const QString &password) {
        const QByteArray k = key();
        if (k.size() != 10)
            return -1;
        // Both credentials are encoded against the same key and sent in one write, user first.
        socket.write(Wire::EncodeCredential(user, k) + Wire::EncodeCredential(password, k));
        // The cast to quint8 keeps a high byte from turning negative and being mistaken for the -1
        // "no verdict" result. Tests expect 1 for accepted and 0 for refused.
        return waitBytes(1) ? quint8(take(1)[0]) : -1;
    }
    // A whole reply packet when one is in the buffer.
    std::optional<QList<QByteArray>> parse() const {
        // Reads without consuming. The layout is a little-endian int32 string count, then per
        // string an int32 length and that many bytes. For example, one string "1800\0" is 4 + 4 +
        // 5 = 13 bytes. Any incomplete or implausible header, such as a negative count, a count
        // above 1000 or a negative length, gives nullopt. Bytes past the packet are ignored.
        const auto intAt = [this](qsizetype at) {
            return qFromLittleEndian<qint32>(buffer.constData() + at);
        };
        if (buffer.size() < 4)
            return std::nullopt;
        const qint32 count = intAt(0);
        if (count < 0 || count > 1000)
            return std::nullopt;
        QList<QByteArray> strings;
        qsizetype at = 4;
        for (qint32 i = 0; i < count; ++i) {
            if (buffer.size() < at + 4)
                return std::nullopt;
            const qint32 length = intAt(at);
            if (length < 0 || buffer.size() < at + 4 + length)
                return std::nullopt;
            strings.append(buffer.mid(at + 4, length));
            at += 4 + length;
        }
        return strings;
    }
    // The buffer is cleared first so leftovers from an earlier reply cannot satisfy parse. parse
    // runs once more after the wait because spinUntil only reports success.
    std::optional<QList<QByteArray>> exchange(const QByteArray &packet, int ms = 2000) {
        buffer.clear();
        socket.write(packet);
        if (!spinUntil([this] { return parse().has_value(); }, ms))
            return std::nullopt;
        return parse();
    }

    QTcpSocket socket;
    QByteArray buffer;
    int reads = 0;
    bool connected = false;
};

// The wait limit bounds how long the session waits for replies; tests shorten it so a silent
// server times out quickly. The connect limit stays fixed at 2 s.
std::unique_ptr<BFCP> session(quint16 port, std::chrono::milliseconds wait = 2000ms) {
    auto s = std::make_unique<BFCP>();
    s->setWaitLimit(wait);
    s->setConnectLimit(2000ms);
    s->setHostname(kHost.toString());
    s->setPort(port);
    return s;
}

// Because of &&, Login runs only after Connect succeeds. Either failing yields false.
bool connectAndLogin(BFCP &s, const QString &password = QStringLiteral("s3cret")) {
    return QCoro::waitFor(s.Connect()) &&
           QCoro::waitFor(s.Login(QStringLiteral("admin"), password));
}

// Console replies end in a NUL, so expected strings carry a trailing QChar(0). nul("") is the
// single NUL a command that prints nothing returns.
QString nul(const char *text) {
    return QString::fromLatin1(text) + QChar(0);
}

// Sends one status request and gathers the datagrams that come back within ms, or
// sooner once the one carrying final and all before it have arrived.
QList<QByteArray> query(quint16 port, const QByteArray &request, int ms = 2000) {
    // Binds to an ephemeral port on LocalHost and sends the request to kHost.
    QUdpSocket udp;
    udp.bind(QHostAddress(QHostAddress::LocalHost), 0);
    udp.writeDatagram(request, kHost, port);
    QList<QByteArray> got;
    // The datagram carrying final has its part number after the last '.', and that number equals
    // the total number of parts. For "...\\final\\\\queryid\\2.3", collection is complete once
    // three datagrams are held. Without final it is never complete, so query waits the full ms.
    const auto complete = [&got] {
        for (const QByteArray &d : got) {
            if (d.contains("\\final\\")) {
                const int parts = d.mid(d.lastIndexOf('.') + 1).toInt();
                return got.size() >= parts;
            }
        }
        return false;
    };
    // Without a complete reply by then, what came is the answer (faults drop parts).
    [[maybe_unused]] const bool done = spinUntil(
        [&] {
            while (udp.hasPendingDatagrams())
                got.append(udp.receiveDatagram().data());
            return complete();
        },
        ms);
    return got;
}

// toInt yields 0 when the suffix is not a number.
int partOf(const QByteArray &datagram) {
    return datagram.mid(datagram.lastIndexOf('.') + 1).toInt();
}

// Datagrams are backslash-separated key/value pairs that start with a backslash, so split leaves
// an empty first field and puts keys at odd indices. For example, "\\numplayers\\40\\final\\"
// splits into "", "numplayers", "40", "final", "", so "numplayers" gives "40". The first match
// across datagrams in order wins. An absent key gives an empty array.
QByteArray valueOf(const QList<QByteArray> &datagrams, const QByteArray &key) {
    for (const QByteArray &d : datagrams) {
        const QList<QByteArray> f = d.split('\\');
        for (qsizetype i = 1; i + 1 < f.size(); i += 2) {
            if (f[i] == key)
                return f[i + 1];
        }
    }
    return {};
}

} // namespace

// QtTest runs each private slot as a test function. replyLossOfChosenCommands_data supplies the
// rows for replyLossOfChosenCommands.
class TestSimServer : public QObject {
    Q_OBJECT
private slots:
    void startsOnFreePorts();
    void portInUse();
    void rawLogin();
    void rawCommands();
    void signalsNeverCarryThePassword();
    void consoleSession();
    void refusedLogin();
    void noKey();
    void silentConsole();
    void slowReplies();
    void fragmentedReplies();
    void dropMidReply();
    void garbageConsole();
    void faultsChangeAtRuntime();
    void replyLossOfChosenCommands_data();
    void replyLossOfChosenCommands();
    void nextLevelReadsBack();
    void mapChangeClosesConnections();
    void hostileClients();
    void connectionCap();
    void statusQuery();
    void queryFaults();
    void slowQuery();
    void legacyQueryAtRuntime();
    void idsMatchStatusNames();
    void clockDrivesTheGame();
    void stopClosesEverything();
};

// Passing 0 for both ports lets the system choose. On failure, errorString explains why.
void TestSimServer::startsOnFreePorts() {
    SimServer sim(staticConfig());
    QVERIFY2(sim.start(kHost, 0, 0), qPrintable(sim.errorString()));
    QVERIFY(sim.consolePort() != 0);
    QVERIFY(sim.queryPort() != 0);
    QCOMPARE(sim.address(), kHost);
    QVERIFY(sim.isRunning());
}

// A second server asks for ports the first already holds, one protocol at a time. The error text
// names the protocol that failed. consolePort reading 0 after a UDP failure shows the TCP listener
// opened earlier is closed again.
void TestSimServer::portInUse() {
    SimServer first(staticConfig());
    QVERIFY(first.start(kHost, 0, 0));
    SimServer tcp(staticConfig());
    QVERIFY(!tcp.start(kHost, first.consolePort(), 0));
    QVERIFY2(tcp.errorString().contains(QLatin1String("(TCP)")), qPrintable(tcp.errorString()));
    QVERIFY(!tcp.isRunning());
    SimServer udp(staticConfig());
    QVERIFY(!udp.start(kHost, 0, first.queryPort()));
    QVERIFY2(udp.errorString().contains(QLatin1String("(UDP)")), qPrintable(udp.errorString()));
    QVERIFY(!udp.isRunning());
    QCOMPARE(udp.consolePort(), quint16(0)); // the console port it took is let go again
}

// Checks that both user name and password are compared case-sensitively, and that loggedInCount
// counts accepted sessions.
void TestSimServer::rawLogin() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    {
        RawClient c(sim.consolePort());
        QCOMPARE(c.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
        QCOMPARE(sim.loggedInCount(), 1);
    }
    {
        RawClient c(sim.consolePort());
        QCOMPARE(c.login(QStringLiteral("admin"), QStringLiteral("S3cret")), 0);
        QVERIFY(c.waitClosed()); // a refused client is shown the door
    }
    {
        RawClient c(sim.consolePort());
        QCOMPARE(c.login(QStringLiteral("Admin"), QStringLiteral("s3cret")), 0);
    }
    {
        // Credentials in Windows-1252, and an empty user name sent as a bare NUL.
        sim.setCredentials(QString(), QStringLiteral("p\u00e4ss\u20ac"));
        RawClient c(sim.consolePort());
        QCOMPARE(c.login(QString(), QStringLiteral("p\u00e4ss\u20ac")), 1);
    }
}

void TestSimServer::rawCommands() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    RawClient c(sim.consolePort());
    QCOMPARE(c.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);

    // Three commands go in one packet and come back as three strings in order. The default
    // TimeLimit is 1800, sayall prints nothing but reaches the chat log, and echo returns é as the
    // single Windows-1252 byte 0xe9.
    auto reply = c.exchange(Wire::EncodeCommands({QStringLiteral("admin.TimeLimit"),
                                                  QStringLiteral("game.sayall \"hi\""),
                                                  QStringLiteral("echo caf\u00e9")}));
    QVERIFY(reply);
    QCOMPARE(*reply, (QList<QByteArray>{QByteArray("1800\0", 5), QByteArray(1, '\0'),
                                        QByteArray("caf\xe9\0", 5)}));
    QCOMPARE(sim.game().chatLog(), QStringList{QStringLiteral("hi")});

    // A client that sends the header with a NUL and ends its command with NUL alone.
    QByteArray p;
    // Hand-built packet: count 2, a 17-byte header string with its NUL, then a 16-byte command
    // without a NUL. Only the command is answered, so the reply holds one string, and a missing
    // trailing NUL is accepted.
    Wire::appendInt32(p, 2);
    Wire::appendInt32(p, 17);
    p += QByteArray("ConsoleMessage 0\0", 17);
    Wire::appendInt32(p, 16);
    p += QByteArray("admin.ScoreLimit\0", 17).left(16);
    reply = c.exchange(p);
    QVERIFY(reply);
    QCOMPARE(*reply, QList<QByteArray>{QByteArray("0\0", 2)});

    // Two packets in one write are answered in order.
    c.buffer.clear();
    c.socket.write(Wire::EncodeCommand(QStringLiteral("echo one")) +
                   Wire::EncodeCommand(QStringLiteral("echo two")));
    // Each reply is 4 bytes of count, 4 of length and "one\0" or "two\0", so 12 bytes each and 24
    // for both.
    QVERIFY(c.waitBytes(2 * (4 + 4 + 4)));
    QCOMPARE(c.buffer.count("one"), 1);
    QVERIFY(c.buffer.indexOf("one") < c.buffer.indexOf("two"));
}

void TestSimServer::signalsNeverCarryThePassword() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    // Argument positions used below: loginAttempt carries the user at 1 and the verdict at 2,
    // commandReceived the command text at 1, chatMessage the text at 0.
    QSignalSpy logins(&sim, &SimServer::loginAttempt);
    QSignalSpy commands(&sim, &SimServer::commandReceived);
    QSignalSpy chat(&sim, &SimServer::chatMessage);
    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("game.sayall \"Play fair\""))), nul(""));
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins[0][1].toString(), QStringLiteral("admin"));
    QCOMPARE(logins[0][2].toBool(), true);
    // Concatenating the two spies walks every argument of every emitted login and command signal,
    // checking that none renders as the password.
    for (const auto &args : logins + commands) {
        for (const QVariant &arg : args)
            QVERIFY(!arg.toString().contains(QLatin1String("s3cret")));
    }
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0][1].toString(), QStringLiteral("game.sayall \"Play fair\""));
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat[0][0].toString(), QStringLiteral("Play fair"));
}

void TestSimServer::consoleSession() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
    QVERIFY(QCoro::waitFor(s->isLoggedIn()));

    // The first settings batch as the program sends it: fourteen entries, the last empty.
    const QStringList batch{QStringLiteral("admin.TimeLimit"),
                            QStringLiteral("admin.ScoreLimit"),
                            QStringLiteral("admin.TimeToNextWave"),
                            QStringLiteral("admin.SpawnWaveTime"),
                            QStringLiteral("admin.DelayBeforeStartingGame"),
                            QStringLiteral("admin.BandwidthChokeLimit"),
                            QStringLiteral("admin.MaxAllowedConnectionType"),
                            QStringLiteral("admin.soldierFFRatio"),
                            QStringLiteral("admin.SoldierFFRatioOnSplash"),
                            QStringLiteral("admin.VehicleFFRatio"),
                            QStringLiteral("admin.VehicleFFRatioOnSplash"),
                            QStringLiteral("admin.Kickback"),
                            QStringLiteral("admin.KickbackOnSplash"),
                            QString()};
    // SendCommandEx returns one reply per entry, in order. Even the empty last entry gets nul("").
    const QStringList replies = QCoro::waitFor(s->SendCommandEx(batch));
    QCOMPARE(replies, (QStringList{nul("1800"), nul("0"), nul("10"), nul("6"), nul("45"), nul("0"),
                                   nul("CTLanT1"), nul("1"), nul("1"), nul("1"), nul("0.5"),
                                   nul("0"), nul("0"), nul("")}));

    // Applying: accepted settings print nothing, a rejected one its error.
    const QStringList applied = QCoro::waitFor(s->SendCommandEx(
        {QStringLiteral("admin.soldierFFRatio 0.5"), QStringLiteral("admin.TimeLimit 99999")}));
    QCOMPARE(applied.size(), 2);
    QCOMPARE(applied[0], nul(""));
    QVERIFY(applied[1].startsWith(QLatin1String("Error  (1): admin.TimeLimit 99999\r\n")));
    QCOMPARE(sim.game().settings().value(QStringLiteral("admin.soldierFFRatio")),
             QStringLiteral("0.5"));

    const QString players = QCoro::waitFor(s->SendCommand2(QStringLiteral("game.listplayers")));
    // listplayers writes one newline-terminated line per player, so the newline count equals the
    // player count.
    QVERIFY(players.endsWith(QStringLiteral("\n") + QChar(0)));
    QCOMPARE(players.count(QLatin1Char('\n')), sim.game().players().size());
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("bogus.command"))),
             QStringLiteral("Error  (1): bogus.command\nError : Unknown object or method!\n") +
                 QChar(0));
}

// Connect still succeeds because the key is sent; only the verdict is a refusal, and no log-in is
// counted.
void TestSimServer::refusedLogin() {
    SimConfig config = staticConfig();
    config.faults.refuseLogin = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    auto s = session(sim.consolePort());
    QVERIFY(QCoro::waitFor(s->Connect()));
    QVERIFY(!QCoro::waitFor(s->Login(QStringLiteral("admin"), QStringLiteral("s3cret"))));
    QCOMPARE(sim.loggedInCount(), 0);
}

// The server accepts the connection but never sends a key. The raw client sees no byte in 200 ms
// yet stays connected, and the session's Connect reports failure.
void TestSimServer::noKey() {
    SimConfig config = staticConfig();
    config.faults.noKey = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    RawClient raw(sim.consolePort());
    QVERIFY(!raw.waitBytes(1, 200));
    QCOMPARE(raw.socket.state(), QAbstractSocket::ConnectedState);
    auto s = session(sim.consolePort(), 200ms);
    QVERIFY(!QCoro::waitFor(s->Connect()));
}

// The log-in completes, and commandReceived shows the command was read. The timed-out SendCommand2
// returns an empty QString, which is distinct from nul("") for an empty reply.
void TestSimServer::silentConsole() {
    SimConfig config = staticConfig();
    config.faults.silentConsole = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    QSignalSpy commands(&sim, &SimServer::commandReceived);
    auto s = session(sim.consolePort(), 200ms);
    QVERIFY(connectAndLogin(*s)); // the log-in still gets its verdict
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("admin.TimeLimit"))), QString());
    QCOMPARE(commands.size(), 1); // read, not answered
}

// The 150 ms delay is applied separately to the key and to the verdict, so the raw log-in takes at
// least 300 ms. A command reply takes at least 150 ms.
void TestSimServer::slowReplies() {
    SimConfig config = staticConfig();
    config.faults.replyDelayMs = 150;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));

    RawClient raw(sim.consolePort());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(raw.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
    QVERIFY(timer.elapsed() >= 2 * 150); // key and verdict each held
    timer.restart();
    const auto reply = raw.exchange(Wire::EncodeCommand(QStringLiteral("admin.TimeLimit")));
    QVERIFY2(timer.elapsed() >= 150, QByteArray::number(timer.elapsed()));
    QVERIFY(reply);
    QCOMPARE(*reply, QList<QByteArray>{QByteArray("1800\0", 5)});

    // A client that waits less than the delay gives up; one that waits longer gets it.
    auto impatient = session(sim.consolePort(), 400ms);
    QVERIFY(connectAndLogin(*impatient));
    impatient->setWaitLimit(50ms);
    QCOMPARE(QCoro::waitFor(impatient->SendCommand2(QStringLiteral("admin.TimeLimit"))), QString());
    auto patient = session(sim.consolePort(), 2000ms);
    QVERIFY(connectAndLogin(*patient));
    QCOMPARE(QCoro::waitFor(patient->SendCommand2(QStringLiteral("admin.TimeLimit"))), nul("1800"));
}

// With 20 players the listplayers reply is long enough to show fragmentation. A byte-at-a-time
// 10-byte key plus the 1-byte verdict gives at least 11 reads.
void TestSimServer::fragmentedReplies() {
    SimConfig config = staticConfig(20);
    config.faults.fragment = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    RawClient raw(sim.consolePort());
    QCOMPARE(raw.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
    QVERIFY(raw.reads >= 11); // the key and the verdict came a byte at a time
    raw.reads = 0;
    const auto reply = raw.exchange(Wire::EncodeCommand(QStringLiteral("game.listplayers")));
    QVERIFY(reply);
    // Requiring only more reads than half the reply length leaves room for the socket to merge
    // some single-byte writes into one read.
    QVERIFY(raw.reads > reply->first().size() / 2);

    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
    const QString players = QCoro::waitFor(s->SendCommand2(QStringLiteral("game.listplayers")));
    QCOMPARE(players.count(QLatin1Char('\n')), 20);
}

// The server closes partway through a reply. More than 4 bytes arrive, past the count, yet parse
// still finds no whole packet. The session then returns fewer than 20 lines and ends up
// disconnected.
void TestSimServer::dropMidReply() {
    SimConfig config = staticConfig(20);
    config.faults.dropMidReply = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));

    RawClient raw(sim.consolePort());
    QCOMPARE(raw.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
    raw.socket.write(Wire::EncodeCommand(QStringLiteral("game.listplayers")));
    QVERIFY(raw.waitClosed());
    QVERIFY(raw.buffer.size() > 4);
    QVERIFY(!raw.parse()); // half a reply

    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
    const QString reply = QCoro::waitFor(s->SendCommand2(QStringLiteral("game.listplayers")));
    QVERIFY(reply.count(QLatin1Char('\n')) < 20);
    QTRY_VERIFY(!s->isConnected());
}

void TestSimServer::garbageConsole() {
    SimConfig config = staticConfig();
    config.faults.garbageConsole = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    RawClient raw(sim.consolePort());
    QCOMPARE(raw.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
    raw.socket.write(Wire::EncodeCommand(QStringLiteral("admin.TimeLimit")));
    // Twelve bytes arrive, but they do not carry the real value.
    QVERIFY(raw.waitBytes(12));
    QVERIFY(!raw.buffer.contains("1800"));

    auto s = session(sim.consolePort(), 200ms);
    QVERIFY(connectAndLogin(*s));
    QVERIFY(QCoro::waitFor(s->SendCommand2(QStringLiteral("admin.TimeLimit"))) != nul("1800"));
}

// setFaults replaces the whole fault set, so passing {} clears every fault. After a refused
// log-in, the same session can connect and log in again. After a timed-out command, the test
// reconnects with ReconnectConsole before expecting replies again.
void TestSimServer::faultsChangeAtRuntime() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    SimFaults faults;
    faults.refuseLogin = true;
    sim.setFaults(faults);
    auto s = session(sim.consolePort());
    QVERIFY(!connectAndLogin(*s));
    sim.setFaults({});
    QVERIFY(connectAndLogin(*s));
    faults = {};
    faults.silentConsole = true;
    sim.setFaults(faults);
    s->setWaitLimit(100ms);
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("echo a"))), QString());
    sim.setFaults({});
    QVERIFY(QCoro::waitFor(ReconnectConsole(s.get())));
    s->setWaitLimit(2000ms);
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("echo a"))), nul("a"));
}

// ran says whether the kick took effect, replyBytes how many reply bytes the client receives, and
// open whether the connection survives. Cut delivers 4 of the 9 bytes, the count only, and closes.
// CloseFirst closes before running the command, so nothing is received.
void TestSimServer::replyLossOfChosenCommands_data() {
    QTest::addColumn<int>("loss");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<int>("replyBytes"); // -1: none
    QTest::addColumn<bool>("open");
    // A kick's reply is 9 bytes: the count, a length of 1 and the NUL.
    QTest::newRow("silent") << int(SimReplyLoss::Silent) << true << -1 << true;
    QTest::newRow("cut") << int(SimReplyLoss::Cut) << true << 4 << false;
    QTest::newRow("closed first") << int(SimReplyLoss::CloseFirst) << false << 0 << false;
}

void TestSimServer::replyLossOfChosenCommands() {
    QFETCH(int, loss);
    QFETCH(bool, ran);
    QFETCH(int, replyBytes);
    QFETCH(bool, open);
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    QSignalSpy received(&sim, &SimServer::commandReceived);
    QSignalSpy dropped(&sim, &SimServer::commandDropped);
    RawClient raw(sim.consolePort());
    QCOMPARE(raw.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
    // The command is named in different case from how it is sent, so the match ignores case.
    sim.loseNextReply(SimReplyLoss(loss), QStringLiteral("ADMIN.kickPlayer"));

    // Other commands are answered as ever.
    QVERIFY(raw.exchange(Wire::EncodeCommand(QStringLiteral("echo before"))));
    raw.buffer.clear();
    const int id = sim.game().players().first().id;
    raw.socket.write(Wire::EncodeCommand(QStringLiteral("admin.kickplayer %1").arg(id)));
    // For the open rows, waitClosed must time out; otherwise the connection has to close.
    if (open)
        QVERIFY(!raw.waitClosed(200));
    else
        QVERIFY(raw.waitClosed());
    // std::max turns the -1 "no reply" marker into an expected 0 bytes.
    QCOMPARE(raw.buffer.size(), qsizetype(std::max(replyBytes, 0)));
    QCOMPARE(sim.game().playerById(id) == nullptr, ran);
    // received counts the echo, plus the kick when it ran. A kick closed before running is
    // reported through commandDropped instead.
    QCOMPARE(received.size(), ran ? 2 : 1);
    QCOMPARE(dropped.size(), ran ? 0 : 1);

    // Once only: the next kick on a new connection is answered.
    RawClient again(sim.consolePort());
    QCOMPARE(again.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
    const int other = sim.game().players().last().id;
    const auto reply =
        again.exchange(Wire::EncodeCommand(QStringLiteral("admin.kickplayer %1").arg(other)));
    QVERIFY(reply);
    QCOMPARE(*reply, QList<QByteArray>{QByteArray(1, '\0')});
    QCOMPARE(sim.faults().replyLoss, SimReplyLoss::None);
}

void TestSimServer::nextLevelReadsBack() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
    // A name is stored as given and read back by the bare command. A numeric argument of 1 selects
    // the first entry of maps().
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("admin.setNextLevel stalingrad"))),
             nul(""));
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("admin.setNextLevel"))),
             nul("stalingrad"));
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("admin.setnextlevel 1"))), nul(""));
    QCOMPARE(QCoro::waitFor(s->SendCommand2(QStringLiteral("admin.setNextLevel"))),
             nul(sim.game().maps().first().name.toLatin1().constData()));
}

void TestSimServer::mapChangeClosesConnections() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    QSignalSpy loaded(&sim, &SimServer::mapLoaded);
    auto a = session(sim.consolePort());
    auto b = session(sim.consolePort());
    QVERIFY(connectAndLogin(*a));
    QVERIFY(connectAndLogin(*b));
    // The reply arrives before the door closes.
    QCOMPARE(QCoro::waitFor(a->SendCommand2(QStringLiteral("admin.changemap wake"))), nul(""));
    QTRY_VERIFY(!a->isConnected());
    QTRY_VERIFY(!b->isConnected());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0][0].toString(), QStringLiteral("wake"));
    QCOMPARE(sim.game().currentMap().name, QStringLiteral("wake"));

    // A map change that comes from the game itself closes them as well.
    QVERIFY(QCoro::waitFor(ReconnectConsole(a.get())));
    // A restart started from the game side, not from a console command, also drops the console
    // connections.
    sim.game().restartMap();
    QTRY_VERIFY(!a->isConnected());

    // Unless the server is told to keep them.
    SimConfig keep = staticConfig();
    keep.dropConsoleOnMapChange = false;
    SimServer kept(keep);
    QVERIFY(kept.start(kHost, 0, 0));
    auto c = session(kept.consolePort());
    QVERIFY(connectAndLogin(*c));
    QCOMPARE(QCoro::waitFor(c->SendCommand2(QStringLiteral("admin.RestartMap"))), nul(""));
    // Gives a disconnect time to arrive before the check that the connection survived.
    QTest::qWait(50);
    QVERIFY(c->isConnected());
    QCOMPARE(QCoro::waitFor(c->SendCommand2(QStringLiteral("echo still"))), nul("still"));
}

void TestSimServer::hostileClients() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    // le builds a 4-byte little-endian int32, the length and count prefix of the wire format.
    const auto le = [](qint32 v) {
        QByteArray b;
        Wire::appendInt32(b, v);
        return b;
    };
    {
        RawClient c(sim.consolePort());
        QVERIFY(c.waitBytes(10));
        // Sent right after the key, this declares a user name far beyond any real size, and the
        // server closes rather than wait for it.
        c.socket.write(le(0x7fffffff)); // a user name of 2 GB
        QVERIFY(c.waitClosed());
    }
    {
        RawClient c(sim.consolePort());
        QCOMPARE(c.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
        c.socket.write(le(0x7fffffff)); // two billion strings
        QVERIFY(c.waitClosed());
    }
    {
        RawClient c(sim.consolePort());
        QCOMPARE(c.login(QStringLiteral("admin"), QStringLiteral("s3cret")), 1);
        // The first string is only 5 bytes, not the header the server expects, so the packet is
        // rejected even though the command after it is well formed.
        const QByteArray p = le(2) + le(5) + "Hello" + le(7) + QByteArray("echo a\0", 7);
        c.socket.write(p); // not a console message
        QVERIFY(c.waitClosed());
    }
    // The server is still there for the next client.
    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
}

void TestSimServer::connectionCap() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    std::vector<std::unique_ptr<RawClient>> clients;
    // Waiting for each key confirms the server has accepted that connection before the next one
    // opens, so the count is exact.
    for (int i = 0; i < SimServer::kMaxConnections; ++i) {
        clients.push_back(std::make_unique<RawClient>(sim.consolePort()));
        QVERIFY(clients.back()->waitBytes(10));
    }
    QCOMPARE(sim.connectionCount(), SimServer::kMaxConnections);
    RawClient extra(sim.consolePort());
    // The connection over the cap is closed before any key is sent.
    QVERIFY(extra.waitClosed());
    QVERIFY(extra.buffer.isEmpty());
    clients.pop_back();
    // Dropping one client frees a slot only once the server sees the disconnect, hence
    // QTRY_COMPARE.
    QTRY_COMPARE(sim.connectionCount(), SimServer::kMaxConnections - 1);
    RawClient late(sim.consolePort());
    QVERIFY(late.waitBytes(10));
}

void TestSimServer::statusQuery() {
    // Forty players force the status reply into three or more datagrams, each under 1400 bytes.
    // Each datagram ends with queryid, the query's sequence number, a dot and its 1-based part
    // number.
    SimServer sim(staticConfig(40));
    QVERIFY(sim.start(kHost, 0, 0));
    const QList<QByteArray> first = query(sim.queryPort(), "\\status\\");
    QVERIFY(first.size() >= 3);
    for (int n = 0; n < first.size(); ++n) {
        QVERIFY(first[n].size() < 1400);
        QVERIFY(first[n].endsWith("\\queryid\\1." + QByteArray::number(n + 1)));
    }
    QCOMPARE(valueOf(first, "numplayers"), QByteArray("40"));
    const QList<QByteArray> second = query(sim.queryPort(), "\\info\\");
    QCOMPARE(second.size(), 1);
    // A single-datagram info reply carries final itself, and as the second handled query its id is
    // 2.1.
    QVERIFY(second[0].endsWith("\\final\\\\queryid\\2.1"));
    // A datagram that asks for nothing gets nothing and is not counted.
    QVERIFY(query(sim.queryPort(), "hello", 100).isEmpty());
    QCOMPARE(sim.queriesHandled(), 2u);
}

void TestSimServer::queryFaults() {
    SimServer sim(staticConfig(40));
    QVERIFY(sim.start(kHost, 0, 0));
    // parts is the baseline datagram count that each fault case below is compared with.
    const int parts = int(query(sim.queryPort(), "\\status\\").size());
    QVERIFY(parts >= 3);
    SimFaults f;

    f.duplicateDatagrams = true;
    sim.setFaults(f);
    // Several fault cases pass 200 ms because complete() cannot end the wait early for them; the
    // wait then simply expires.
    QList<QByteArray> got = query(sim.queryPort(), "\\status\\", 200);
    QCOMPARE(got.size(), 2 * parts);
    for (const QByteArray &d : got)
        QCOMPARE(got.count(d), 2);

    f = {};
    f.reorderDatagrams = true;
    sim.setFaults(f);
    got = query(sim.queryPort(), "\\status\\");
    QCOMPARE(got.size(), parts);
    // Reordering sends the parts in reverse, so the last part arrives first and part 1 arrives
    // last.
    QCOMPARE(partOf(got.first()), parts);
    QCOMPARE(partOf(got.last()), 1);

    f = {};
    // The number is the 1-based part to drop.
    f.dropDatagram = 2;
    sim.setFaults(f);
    got = query(sim.queryPort(), "\\status\\", 200);
    QCOMPARE(got.size(), parts - 1);
    for (const QByteArray &d : got)
        QVERIFY(partOf(d) != 2);

    f = {};
    f.omitFinal = true;
    sim.setFaults(f);
    got = query(sim.queryPort(), "\\status\\", 200);
    QCOMPARE(got.size(), parts);
    for (const QByteArray &d : got)
        QVERIFY(!d.contains("\\final\\"));

    f = {};
    f.garbageQuery = true;
    sim.setFaults(f);
    got = query(sim.queryPort(), "\\status\\", 200);
    QCOMPARE(got.size(), parts);
    for (const QByteArray &d : got)
        QVERIFY(!d.contains("queryid"));

    f = {};
    f.silentQuery = true;
    sim.setFaults(f);
    const quint32 before = sim.queriesHandled();
    QVERIFY(query(sim.queryPort(), "\\status\\", 200).isEmpty());
    // A silent query sends nothing, yet it is still counted as handled.
    QCOMPARE(sim.queriesHandled(), before + 1);

    sim.setFaults({});
    QCOMPARE(query(sim.queryPort(), "\\status\\").size(), parts);
}

// The reply delay applies to status queries as well as to the console.
void TestSimServer::slowQuery() {
    SimConfig config = staticConfig();
    config.faults.replyDelayMs = 150;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(query(sim.queryPort(), "\\info\\").size(), 1);
    QVERIFY(timer.elapsed() >= 150);
}

void TestSimServer::legacyQueryAtRuntime() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    // Legacy mode changes the info layout, shown by the count of backslash-separated fields, and
    // names players with keys like player_0.
    QCOMPARE(query(sim.queryPort(), "\\info\\").value(0).split('\\').size(), 49);
    sim.setLegacyQuery(true);
    QCOMPARE(query(sim.queryPort(), "\\info\\").value(0).split('\\').size(), 30);
    QVERIFY(query(sim.queryPort(), "\\players\\").last().contains("\\player_0\\"));
}

void TestSimServer::idsMatchStatusNames() {
    SimConfig config = staticConfig(12);
    config.awkwardNames = true;
    SimServer sim(config);
    QVERIFY(sim.start(kHost, 0, 0));
    // Removing the third player leaves 11, and the console and status lists must still agree on
    // names and order.
    sim.game().removePlayer(sim.game().players()[2].id); // leaves a stale slot
    auto s = session(sim.consolePort());
    QVERIFY(connectAndLogin(*s));
    const QString list = QCoro::waitFor(s->SendCommand2(QStringLiteral("game.listplayers")));
    const QList<QByteArray> status = query(sim.queryPort(), "\\status\\");
    const int numPlayers = valueOf(status, "numplayers").toInt();
    QStringList statusNames;
    for (int i = 0; i < numPlayers; ++i)
        statusNames << Cp1252::decode(valueOf(status, "playername_" + QByteArray::number(i)));
    QStringList consoleNames;
    // Each listplayers line holds the id in columns 3-4 and the name between the first " - " and
    // the last " is remote ip: ". Because the name is cut on those outer markers, names that
    // contain either separator still come out whole.
    for (const QString &line : list.split(QLatin1Char('\n'))) {
        const qsizetype from = line.indexOf(QLatin1String(" - "));
        const qsizetype to = line.lastIndexOf(QLatin1String(" is remote ip: "));
        if (from >= 0 && to > from) {
            consoleNames << line.mid(from + 3, to - from - 3);
            const int id = line.mid(3, 2).trimmed().toInt();
            // The id parsed from the line must find the player with exactly that name.
            QCOMPARE(sim.game().playerById(id)->name, consoleNames.last());
        }
    }
    QCOMPARE(numPlayers, 11);
    QCOMPARE(consoleNames, statusNames);
}

// A tick interval of 0 freezes the game clock, so round time does not move on its own.
void TestSimServer::clockDrivesTheGame() {
    SimConfig config = staticConfig(10);
    SimServer frozen(config);
    QVERIFY(frozen.start(kHost, 0, 0));
    const int remain = frozen.game().roundTimeRemain();
    QTest::qWait(30);
    QCOMPARE(frozen.game().roundTimeRemain(), remain);
    QCOMPARE(frozen.tickInterval(), 0);

    // Ten real milliseconds per game second: the round clock runs.
    frozen.setTickInterval(10);
    // At 10 ms per game second, 5 game seconds pass in about 50 ms. QTRY allows for timer slack.
    QTRY_VERIFY(frozen.game().roundTimeRemain() <= remain - 5);
    frozen.setTickInterval(0);
    const int stopped = frozen.game().roundTimeRemain();
    QTest::qWait(30);
    QCOMPARE(frozen.game().roundTimeRemain(), stopped);

    // advance moves the clock immediately by the given game seconds, so the remaining time drops
    // by exactly 100.
    frozen.advance(100);
    QCOMPARE(frozen.game().roundTimeRemain(), stopped - 100);
}

void TestSimServer::stopClosesEverything() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    const quint16 port = sim.consolePort();
    auto s = session(port);
    QVERIFY(connectAndLogin(*s));
    // stop disconnects logged-in sessions and closes the listener, so a fresh Connect fails. The
    // same port can then be bound again, and the same session object logs in anew.
    sim.stop();
    QVERIFY(!sim.isRunning());
    QTRY_VERIFY(!s->isConnected());
    QVERIFY(!QCoro::waitFor(s->Connect()));
    // And it starts again.
    QVERIFY(sim.start(kHost, port, 0));
    QVERIFY(connectAndLogin(*s));
}

QTEST_GUILESS_MAIN(TestSimServer)
#include "tst_simserver.moc"
