/*
 * Runs the command-line client in a child process with its "query" subcommand and checks its exit
 * status, standard output and standard error. Servers are either a local Peer with a fixed
 * current-layout reply or practice SimServers on loopback ports, answering from this thread's
 * event loop while runCli spins it. With several servers, output is blank-line-separated blocks in
 * the order given: a Host line, then Server, Map and Players lines and one tab-separated line per
 * player, or an Error line; with one server the Host line is absent and a failure goes to standard
 * error. Exit status 0 means all answered, 3 some, 2 none, 1 a usage or list-file error.
 */
#include "simserver.h"
#include "support/practice.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace {

// status stays -1 only if never set; runCli sets -2 when the client is still running at its 30 s
// limit.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs the client while this thread's event loop keeps the scripted peer answering.
Run runCli(const QStringList &args) {
    // The loop quits when the process finishes or after 30 s, whichever comes first; a blocking
    // wait would stall the peers that live on this thread.
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(SENTREL_CLI), QStringList{QStringLiteral("query")} + args);
    loop.exec();
    Run r;
    // exitCode is read only for a finished process; a client still running after the timeout gives
    // -2, a value none of the tests expect.
    r.status = p.state() == QProcess::NotRunning ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Answers the info and players queries with a small current-layout server.
class Peer : public QObject {
public:
    // With answer false the peer records requests and sends nothing, which noReply relies on.
    explicit Peer(bool answer, QByteArray info = kInfo) : m_answer(answer), m_info(info) {
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_socket.receiveDatagram();
                requests << QString::fromLatin1(d.data());
                if (!m_answer)
                    continue;
                // Any request other than "\info\" gets the same two-player reply in one datagram
                // ending in "final"; player 0's name keeps its leading and trailing spaces, and
                // the expected output shows them unchanged.
                const QByteArray reply =
                    d.data() == "\\info\\"
                        ? m_info
                        : QByteArray("\\deaths_0\\3\\kills_0\\7\\ping_0\\45\\playername_0\\ Al "
                                     "\\score_0\\9\\team_0\\1\\deaths_1\\0\\kills_1\\2\\ping_1"
                                     "\\60\\playername_1\\Bo\\score_1\\2\\team_1\\2\\final\\"
                                     "\\queryid\\4.1");
                m_socket.writeDatagram(reply, d.senderAddress(), d.senderPort());
            }
        });
    }
    QString port() const { return QString::number(m_socket.localPort()); }
    QStringList requests;

private:
    // The host name carries a byte above 127 and a control byte; printsTheServerAndItsPlayers
    // expects it printed as "Café ?[2J", the control byte replaced.
    static inline const QByteArray kInfo =
        QByteArray("\\hostname\\Caf\xe9 \x1b[2J\\mapname\\iwo jima\\maxplayers"
                   "\\32\\numplayers\\2\\final\\\\queryid\\3.1");
    QUdpSocket m_socket;
    bool m_answer;
    QByteArray m_info;
};

} // namespace

class TestStatusQueryCli : public QObject {
    Q_OBJECT
private slots:
    void printsTheServerAndItsPlayers();
    void severalServers_data();
    void severalServers();
    void listFile();
    void noReply();
    void unusableReplyNamesTheTimeItTook();
    void unknownHost();
    void usageErrors_data();
    void usageErrors();
};

void TestStatusQueryCli::printsTheServerAndItsPlayers() {
    Peer peer(true);
    const Run r = runCli({QStringLiteral("127.0.0.1"), QStringLiteral("--port"), peer.port()});
    // Each player line reads name, score, kills, deaths, ping, team: for Al that is 9, 7, 3, 45
    // and team 1 shown as Axis; Bo's team 2 shows as Allied.
    QCOMPARE(r.status, 0);
    QCOMPARE(peer.requests, (QStringList{"\\info\\", "\\players\\"}));
    // Control characters of the server's name are not passed to the terminal.
    QCOMPARE(r.out, QString::fromUtf8("Server: Café ?[2J\n"
                                      "Map: iwo jima\n"
                                      "Players: 2/32\n"
                                      " Al \t9\t7\t3\t45\tAxis\n"
                                      "Bo\t2\t2\t0\t60\tAllied\n"));
    // The port given with the host prints the same, as the one server it is.
    const Run joined = runCli({QStringLiteral("127.0.0.1:") + peer.port()});
    QCOMPARE(joined.status, 0);
    QCOMPARE(joined.out, r.out);
}

namespace {

// Kept as ints in the data rows and cast back in the tests.
enum class Kind { Answers, Silent, Unknown };

// The servers of one row, each a practice server of its own on a port of its own; the
// unknown one has a name no resolver knows.
struct Servers {
    // An unknown entry adds a null to sims so sims[i] and names[i] stay paired by index.
    explicit Servers(const QList<int> &kinds) {
        for (int i = 0; i < kinds.size(); ++i) {
            if (Kind(kinds[i]) == Kind::Unknown) {
                names << QStringLiteral("no-such-host-%1.invalid").arg(i);
                sims.push_back(nullptr);
                continue;
            }
            // checkAnswered reads config(i + 1) as giving i + 1 players, so server i shows that
            // many player lines.
            SimConfig config = Practice::config(i + 1);
            config.serverName = QStringLiteral("Server %1").arg(i);
            config.faults.silentQuery = Kind(kinds[i]) == Kind::Silent;
            auto sim = std::make_unique<SimServer>(config);
            started = started && sim->start(QHostAddress(QStringLiteral("127.0.0.61")), 0, 0);
            names << QStringLiteral("127.0.0.61:%1").arg(sim->queryPort());
            sims.push_back(std::move(sim));
        }
    }
    bool started = true;
    QStringList names;
    std::vector<std::unique_ptr<SimServer>> sims;
};

// The block a server that answered prints: i + 1 players, all named in the block.
void checkAnswered(const QStringList &lines, int i) {
    // Index 0 holds the Host line checked by the caller; indices 1 to 3 hold Server, Map and
    // Players, and the rest are player lines.
    QCOMPARE(lines.value(1), QStringLiteral("Server: Server %1").arg(i));
    QCOMPARE(lines.value(3), QStringLiteral("Players: %1/32").arg(i + 1));
    // Four header lines plus one per player: for i = 2, seven lines.
    QCOMPARE(lines.size(), 4 + i + 1);
    for (const QString &player : lines.mid(4))
        QCOMPARE(player.count(QLatin1Char('\t')), 5);
}

} // namespace

void TestStatusQueryCli::severalServers_data() {
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("status");
    const int answers = int(Kind::Answers);
    // Status 0 when all answer, 3 when only some do, 2 when none do.
    QTest::newRow("all answer") << QList<int>{answers, answers, answers} << 0;
    QTest::newRow("one silent") << QList<int>{answers, int(Kind::Silent), answers} << 3;
    QTest::newRow("one unknown host") << QList<int>{int(Kind::Unknown), answers, answers} << 3;
    QTest::newRow("none answers") << QList<int>{int(Kind::Silent), int(Kind::Unknown)} << 2;
}

void TestStatusQueryCli::severalServers() {
    QFETCH(QList<int>, kinds);
    QFETCH(int, status);
    Servers servers(kinds);
    QVERIFY(servers.started);

    // A 300 ms wait keeps the silent server's failure short; the same figure appears in its error
    // text.
    const Run r = runCli(servers.names + QStringList{QStringLiteral("--wait"), "300"});
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // One block per server, in the order given, each naming its server first.
    QVERIFY(r.out.endsWith(QLatin1Char('\n')));
    // The final newline is dropped before splitting on blank lines, so the last block does not end
    // in an empty line.
    const QStringList blocks = r.out.chopped(1).split(QStringLiteral("\n\n"));
    QCOMPARE(blocks.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) {
        const QStringList lines = blocks[i].split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Host: ") + servers.names[i] +
                                    (Kind(kinds[i]) == Kind::Unknown ? ":23000" : ""));
        switch (Kind(kinds[i])) {
        case Kind::Answers:
            checkAnswered(lines, i);
            break;
        case Kind::Silent:
            QCOMPARE(lines.mid(1),
                     QStringList{QStringLiteral("Error: No complete reply from 127.0.0.61 port %1 "
                                                "within 300 ms.")
                                     .arg(servers.sims[i]->queryPort())});
            break;
        case Kind::Unknown:
            QCOMPARE(lines.mid(1), QStringList{QStringLiteral("Error: The host name %1 is not "
                                                              "known.")
                                                   .arg(servers.names[i])});
            break;
        }
    }
}

void TestStatusQueryCli::listFile() {
    Servers servers({int(Kind::Answers), int(Kind::Answers)});
    QVERIFY(servers.started);
    QTemporaryFile list;
    QVERIFY(list.open());
    // A comment line, an empty line and a name padded with spaces: the output shows the name
    // alone, trimmed.
    list.write(("# the practice servers\n\n  " + servers.names[1] + "  \n").toUtf8());
    list.close();
    // The servers named on the command line come first, then those of the list.
    const Run r = runCli({servers.names[0], QStringLiteral("--list"), list.fileName()});
    QCOMPARE(r.status, 0);
    const QStringList blocks = r.out.chopped(1).split(QStringLiteral("\n\n"));
    QCOMPARE(blocks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList lines = blocks[i].split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Host: ") + servers.names[i]);
        checkAnswered(lines, i);
    }

    // A list file that does not exist ends with status 1, and no server is named on the command
    // line here.
    const Run missing = runCli({QStringLiteral("--list"), list.fileName() + ".gone"});
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("cannot be read")), qPrintable(missing.err));
}

void TestStatusQueryCli::noReply() {
    Peer peer(false);
    const Run r = runCli({QStringLiteral("127.0.0.1"), QStringLiteral("--port"), peer.port(),
                          QStringLiteral("--wait"), QStringLiteral("200")});
    // One server and no answer: status 2, nothing on standard output, and the error names the wait
    // given.
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QStringLiteral("No complete reply")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("within 200 ms")), qPrintable(r.err));
}

void TestStatusQueryCli::unusableReplyNamesTheTimeItTook() {
    // A player count that is no number ends the query at once, long before the wait.
    Peer peer(true, "\\hostname\\H\\numplayers\\lots\\final\\\\queryid\\1.1");
    const Run r = runCli({QStringLiteral("127.0.0.1"), QStringLiteral("--port"), peer.port(),
                          QStringLiteral("--wait"), QStringLiteral("600000")});
    QCOMPARE(r.status, 2);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("No complete reply .* within (\\d+) ms")).match(r.err);
    QVERIFY2(m.hasMatch(), qPrintable(r.err));
    // The time reported is how long the query took, not the wait asked for; the reply fails at
    // once, well under 600000 ms and under runCli's 30 s limit.
    QVERIFY2(m.captured(1).toLongLong() < 600000, qPrintable(r.err));
}

void TestStatusQueryCli::unknownHost() {
    // Said at once: a wait as long as the test's own limit is never waited out.
    const Run r = runCli({QStringLiteral("no-such-host.invalid"), QStringLiteral("--wait"),
                          QStringLiteral("60000")});
    // The 60000 ms wait is past runCli's 30 s limit, so a run that waited would end with -2
    // instead of 2.
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, QStringLiteral("The host name no-such-host.invalid is not known.\n"));
}

void TestStatusQueryCli::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no host") << QStringList{};
    // A port given after the host with a colon is checked like --port: zero, empty, or not a
    // number is refused.
    QTest::newRow("port zero after the host") << QStringList{"127.0.0.1:0"};
    QTest::newRow("port no number after the host") << QStringList{"127.0.0.1", "h:x"};
    QTest::newRow("unclosed IPv6 bracket") << QStringList{"[::1:23000"};
    QTest::newRow("nothing after the colon") << QStringList{"127.0.0.1:"};
    QTest::newRow("port zero") << QStringList{"127.0.0.1", "--port", "0"};
    // 70000 is above 65535, the largest UDP port.
    QTest::newRow("port too large") << QStringList{"127.0.0.1", "--port", "70000"};
    QTest::newRow("port not a number") << QStringList{"127.0.0.1", "--port", "x"};
    QTest::newRow("wait not a number") << QStringList{"127.0.0.1", "--wait", "soon"};
    QTest::newRow("unknown option") << QStringList{"127.0.0.1", "--loud"};
}

void TestStatusQueryCli::usageErrors() {
    QFETCH(QStringList, args);
    const Run r = runCli(args);
    // Every malformed command line exits with 1 and writes something to standard error.
    QCOMPARE(r.status, 1);
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestStatusQueryCli)
#include "tst_statusquery_cli.moc"
