#include "support/scriptedconsole.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the client while this thread's event loop keeps the scripted server answering.
Run runCli(const QStringList &args, const QByteArray &password = "s3cret") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SENTREL_PASSWORD"));
    if (!password.isNull())
        env.insert(QStringLiteral("SENTREL_PASSWORD"), QString::fromLatin1(password));
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(SENTREL_CLI), args);
    p.closeWriteChannel();
    loop.exec();
    Run r;
    r.status = p.state() == QProcess::NotRunning ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QStringList consoleArgs(quint16 port, const QStringList &extra) {
    return QStringList{
               QStringLiteral("console"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
               QStringLiteral("--port"),  QString::number(port),    QStringLiteral("--user"),
               QStringLiteral("admin"),   QStringLiteral("--wait"), QStringLiteral("200")} +
           extra;
}

} // namespace

class TestCliConsole : public QObject {
    Q_OBJECT
private slots:
    void usageErrors_data();
    void usageErrors();
    void printsRepliesOneByOne();
    void batchInOnePacket();
    void passwordFromFile();
    void failures_data();
    void failures();
};

void TestCliConsole::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no subcommand") << QStringList{};
    QTest::newRow("unknown subcommand") << QStringList{"shout"};
    QTest::newRow("no host") << QStringList{"console", "--user", "u", "echo"};
    QTest::newRow("no user") << QStringList{"console", "--host", "h", "echo"};
    QTest::newRow("no command") << QStringList{"console", "--host", "h", "--user", "u"};
    QTest::newRow("bad port") << QStringList{"console", "--host", "h",     "--user",
                                             "u",       "--port", "70000", "x"};
    QTest::newRow("unknown option")
        << QStringList{"console", "--host", "h", "--user", "u", "--pw", "x", "y"};
    QTest::newRow("unreadable password file") << QStringList{
        "console", "--host", "h", "--user", "u", "--password-file", "/nonexistent/pw", "x"};
}

void TestCliConsole::usageErrors() {
    QFETCH(QStringList, args);
    const Run r = runCli(args);
    QCOMPARE(r.status, 1);
    QVERIFY(!r.err.isEmpty());
}

void TestCliConsole::printsRepliesOneByOne() {
    ScriptedConsole server;
    server.replier = [](const ScriptedConsole::Packet &p) {
        if (p.commands.value(0) == QLatin1String("game.listplayers"))
            return ScriptedConsole::reply(
                {QByteArray("Id:  1 - Al is remote ip: 10.0.0.5:14567\n\0", 42)});
        return ScriptedConsole::reply({QByteArray(1, 0)});
    };
    const Run r = runCli(consoleArgs(server.port(), {"game.listplayers", "admin.kickplayer 1"}));
    QCOMPARE(r.status, 0);
    // A no-output reply prints just the newline.
    QCOMPARE(r.out, QByteArray("Id:  1 - Al is remote ip: 10.0.0.5:14567\n\n\n"));
    QCOMPARE(server.packets.size(), 2);
    QCOMPARE(server.username, QStringLiteral("admin"));
    QCOMPARE(server.password, QStringLiteral("s3cret"));
}

void TestCliConsole::batchInOnePacket() {
    ScriptedConsole server;
    server.replier = [](const ScriptedConsole::Packet &) {
        return ScriptedConsole::reply({QByteArray("1800\0", 5), QByteArray("a\nb\0", 4)});
    };
    const Run r =
        runCli(consoleArgs(server.port(), {"--batch", "admin.TimeLimit", "game.listmaps"}));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("1800\na\nb\n"));
    QCOMPARE(server.packets.size(), 1);
    QCOMPARE(server.packets[0].commands, (QStringList{"admin.TimeLimit", "game.listmaps"}));
}

void TestCliConsole::passwordFromFile() {
    ScriptedConsole server;
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("pw")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("from file\r\nsecond line\n");
    f.close();
    const Run r = runCli(consoleArgs(server.port(), {"--password-file", f.fileName(), "echo hi"}),
                         "from environment");
    QCOMPARE(r.status, 0);
    QCOMPARE(server.password, QStringLiteral("from file"));
    QCOMPARE(r.out, QByteArray("hi\n"));
}

void TestCliConsole::failures_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::newRow("nobody listening") << 0 << 2;
    QTest::newRow("no key") << 1 << 2;
    QTest::newRow("refused") << 2 << 3;
    QTest::newRow("silent") << 3 << 4;
}

void TestCliConsole::failures() {
    QFETCH(int, fault);
    QFETCH(int, status);
    ScriptedConsole server;
    quint16 port = server.port();
    if (fault == 0) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    server.sendKey = fault != 1;
    server.verdict = fault == 2 ? 0 : 1;
    if (fault == 3)
        server.replier = [](const ScriptedConsole::Packet &) { return QByteArray(); };
    const Run r = runCli(consoleArgs(port, {"echo hi"}));
    QCOMPARE(r.status, status);
    QVERIFY(r.out.isEmpty());
    // One clear sentence, and never the password.
    QVERIFY(r.err.trimmed().count('\n') == 0);
    QVERIFY(!r.err.contains("s3cret"));
}

QTEST_GUILESS_MAIN(TestCliConsole)
#include "tst_cli_console.moc"
