#include <QEventLoop>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs the client while this thread's event loop keeps the scripted peer answering.
Run runCli(const QStringList &args) {
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(SENTREL_CLI), QStringList{QStringLiteral("query")} + args);
    loop.exec();
    Run r;
    r.status = p.state() == QProcess::NotRunning ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Answers the info and players queries with a small current-layout server.
class Peer : public QObject {
public:
    explicit Peer(bool answer, QByteArray info = kInfo) : m_answer(answer), m_info(info) {
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_socket.receiveDatagram();
                requests << QString::fromLatin1(d.data());
                if (!m_answer)
                    continue;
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
    void noReply();
    void unusableReplyNamesTheTimeItTook();
    void unknownHost();
    void usageErrors_data();
    void usageErrors();
};

void TestStatusQueryCli::printsTheServerAndItsPlayers() {
    Peer peer(true);
    const Run r = runCli({QStringLiteral("127.0.0.1"), QStringLiteral("--port"), peer.port()});
    QCOMPARE(r.status, 0);
    QCOMPARE(peer.requests, (QStringList{"\\info\\", "\\players\\"}));
    // Control characters of the server's name are not passed to the terminal.
    QCOMPARE(r.out, QString::fromUtf8("Server: Café ?[2J\n"
                                      "Map: iwo jima\n"
                                      "Players: 2/32\n"
                                      " Al \t9\t7\t3\t45\tAxis\n"
                                      "Bo\t2\t2\t0\t60\tAllied\n"));
}

void TestStatusQueryCli::noReply() {
    Peer peer(false);
    const Run r = runCli({QStringLiteral("127.0.0.1"), QStringLiteral("--port"), peer.port(),
                          QStringLiteral("--wait"), QStringLiteral("200")});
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
    QVERIFY2(m.captured(1).toLongLong() < 600000, qPrintable(r.err));
}

void TestStatusQueryCli::unknownHost() {
    // Said at once: a wait as long as the test's own limit is never waited out.
    const Run r = runCli({QStringLiteral("no-such-host.invalid"), QStringLiteral("--wait"),
                          QStringLiteral("60000")});
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, QStringLiteral("The host name no-such-host.invalid is not known.\n"));
}

void TestStatusQueryCli::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no host") << QStringList{};
    QTest::newRow("two hosts") << QStringList{"a", "b"};
    QTest::newRow("port zero") << QStringList{"127.0.0.1", "--port", "0"};
    QTest::newRow("port too large") << QStringList{"127.0.0.1", "--port", "70000"};
    QTest::newRow("port not a number") << QStringList{"127.0.0.1", "--port", "x"};
    QTest::newRow("wait not a number") << QStringList{"127.0.0.1", "--wait", "soon"};
    QTest::newRow("unknown option") << QStringList{"127.0.0.1", "--loud"};
}

void TestStatusQueryCli::usageErrors() {
    QFETCH(QStringList, args);
    const Run r = runCli(args);
    QCOMPARE(r.status, 1);
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestStatusQueryCli)
#include "tst_statusquery_cli.moc"
