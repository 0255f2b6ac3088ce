/*
 * Runs the command-line client as a separate process against a scripted console server on
 * localhost, and checks its exit status, standard output and standard error. runCli starts the
 * client with a password in the environment and spins an event loop in this thread, so the
 * in-process ScriptedConsole can answer, then collects what the client wrote. Each test sets the
 * server's behaviour before the run: session key, verdict, hang-up point, byte cut-off and
 * per-command replies. It then compares the client's output byte for byte. The expected statuses
 * are 0 success, 1 usage, 2 no connection, 3 refused log-in, 4 a missing or cut reply and 5 an
 * error reply, the same list versionAndHints looks for in the help text.
 */
#include "support/scriptedconsole.h"

#include <QTcpServer>

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Result of one client run. status keeps -1 only if runCli never sets it; runCli stores -2 when
// the client was still running when the 30-second timer ended the loop.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the client while this thread's event loop keeps the scripted server answering.
Run runCli(const QStringList &args, const QByteArray &password = "s3cret") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited value is removed first, so only the password passed here reaches the client.
    env.remove(QStringLiteral("SENTREL_PASSWORD"));
    // A null QByteArray leaves the variable unset, while an empty, non-null one sets it to an
    // empty string.
    if (!password.isNull())
        env.insert(QStringLiteral("SENTREL_PASSWORD"), QString::fromLatin1(password));
    p.setProcessEnvironment(env);
    // A local event loop is used rather than a blocking wait, because the ScriptedConsole lives in
    // this thread and only answers while events are processed. It ends on whichever comes first:
    // the client finishing or the 30-second timer.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(SENTREL_CLI), args);
    // Closing standard input gives the client end-of-file straight away if it reads from it.
    p.closeWriteChannel();
    loop.exec();
    Run r;
    r.status = p.state() == QProcess::NotRunning ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Index 2 of the result is the host value, which failures overwrites to try other hosts.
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
    void cutReplies_data();
    void cutReplies();
    void replies_data();
    void replies();
    void versionAndHints();
};

// Each row is one malformed invocation. Port 70000 lies above the 16-bit range. The unreadable
// password file is also reported as a usage error, with status 1.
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

// The first reply is 42 bytes: 41 characters ending in a newline, plus the terminating NUL. The
// second reply is a lone NUL, an empty string. The expected output is the text with its own
// newline, the newline the client adds, and the empty reply's single newline.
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

// With --batch both commands go in one packet, and the one reply carries a string for each of
// them, printed in order.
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

// The file wins over the environment. Only its first line is used, with the CR LF removed, so the
// server sees "from file".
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

using HangUp = ScriptedConsole::HangUp;

// A verdict of 0 makes the server refuse the log-in, as the "refused" rows expect. A server that
// closes instead of sending a verdict gets the same message as one that closes right after the
// key.
void TestCliConsole::failures_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("sendKey");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("hangUp");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("says");
    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("nobody listening") << local << false << true << 1 << int(HangUp::Never) << false
                                      << 2 << QByteArray("refused the connection");
    QTest::newRow("unknown host name")
        << "no-such-host.invalid" << true << true << 1 << int(HangUp::Never) << false << 2
        << QByteArray("not known");
    QTest::newRow("no key") << local << true << false << 1 << int(HangUp::Never) << false << 2
                            << QByteArray("no session key");
    QTest::newRow("closed right after the key")
        << local << true << true << 1 << int(HangUp::AfterKey) << false << 2
        << QByteArray("closed the connection after the session key");
    QTest::newRow("closed instead of a verdict")
        << local << true << true << 1 << int(HangUp::AfterCredentials) << false << 2
        << QByteArray("closed the connection after the session key");
    QTest::newRow("refused") << local << true << true << 0 << int(HangUp::Never) << false << 3
                             << QByteArray("refused the log-in");
    QTest::newRow("refused, then closed") << local << true << true << 0 << int(HangUp::AfterVerdict)
                                          << false << 3 << QByteArray("refused the log-in");
    QTest::newRow("silent") << local << true << true << 1 << int(HangUp::Never) << true << 4
                            << QByteArray("No reply arrived");
}

void TestCliConsole::failures() {
    QFETCH(QString, host);
    QFETCH(bool, listening);
    QFETCH(bool, sendKey);
    QFETCH(int, verdict);
    QFETCH(int, hangUp);
    QFETCH(bool, silent);
    QFETCH(int, status);
    QFETCH(QByteArray, says);
    ScriptedConsole server;
    quint16 port = server.port();
    if (!listening) {
        // The probe listens on a free port and is destroyed at the end of this block, so the
        // client is pointed at a port with no listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    server.sendKey = sendKey;
    server.verdict = quint8(verdict);
    server.hangUp = HangUp(hangUp);
    if (silent)
        server.replier = [](const ScriptedConsole::Packet &) { return QByteArray(); };
    QStringList args = consoleArgs(port, {"echo hi"});
    args[2] = host;
    const Run r = runCli(args);
    QCOMPARE(r.status, status);
    QVERIFY(r.out.isEmpty());
    // One clear sentence that says what happened, and never the password.
    QVERIFY2(r.err.contains(says), r.err.constData());
    // The error must fit on one line once the trailing whitespace is trimmed.
    QVERIFY(r.err.trimmed().count('\n') == 0);
    QVERIFY(!r.err.contains("s3cret"));
}

// Byte offsets in the reply: the count is bytes 0–3 and the first length is 4–7. The first text is
// 8–12, the second length is 13–16 and the second text is 17–20. So 10 cuts inside "1800", 13
// falls exactly after the first string and 19 lands inside "a\nb".
void TestCliConsole::cutReplies_data() {
    QTest::addColumn<bool>("batch");
    QTest::addColumn<int>("closeAfter"); // bytes of the reply before the server hangs up
    QTest::addColumn<QByteArray>("out");
    // The reply is "1800\0" then "a\nb\0": count 4 bytes, first string 4 + 5, second 4 + 4.
    QTest::newRow("one by one, inside the count") << false << 2 << QByteArray();
    QTest::newRow("one by one, inside the text") << false << 10 << QByteArray();
    QTest::newRow("batch, after the count") << true << 4 << QByteArray();
    QTest::newRow("batch, inside the first text") << true << 10 << QByteArray();
    // In a batch a string that arrived whole is still printed before the cut is reported, while
    // every row still expects status 4.
    QTest::newRow("batch, after the first text") << true << 13 << QByteArray("1800\n");
    QTest::newRow("batch, inside the last text") << true << 19 << QByteArray("1800\n");
}

void TestCliConsole::cutReplies() {
    QFETCH(bool, batch);
    QFETCH(int, closeAfter);
    QFETCH(QByteArray, out);
    ScriptedConsole server;
    server.closeAfterBytes = closeAfter;
    server.replier = [batch](const ScriptedConsole::Packet &) {
        return batch ? ScriptedConsole::reply({QByteArray("1800\0", 5), QByteArray("a\nb\0", 4)})
                     : ScriptedConsole::reply({QByteArray("1800\0", 5)});
    };
    QStringList extra{"admin.TimeLimit", "game.listmaps"};
    if (batch)
        extra.prepend(QStringLiteral("--batch"));
    else
        extra.removeLast();
    const Run r = runCli(consoleArgs(server.port(), extra));
    QCOMPARE(r.status, 4);
    QCOMPARE(r.out, out);
    QVERIFY(!r.err.isEmpty());
}

// Replies in the two error forms lead to status 5, whichever command they answer, and their text
// is still printed in full. A text that merely begins with "Errors:" is not treated as one.
void TestCliConsole::replies_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QByteArray>>("replies"); // one reply text per command
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    const QByteArray unknown("Error  (1): admin.fly\nError : Unknown object or method!\n\0", 57);
    const QByteArray syntax("Error : Wrong syntax!\n\0", 23);
    const QByteArray fine("1800\0", 5);
    // The expected outputs below show which of these bytes become backslash-x escapes and which
    // are re-encoded. The --raw rows expect the bytes unchanged.
    const QByteArray hostile("Caf\xe9 \x1b]0;owned\x07\x1b[2J\rX\x81\0", 23);
    const QList<QByteArray> two{fine, unknown};
    QTest::newRow("error form, one by one")
        << QStringList{} << two << 5
        << QByteArray("1800\nError  (1): admin.fly\nError : Unknown object or method!\n\n");
    QTest::newRow("error form, batch")
        << QStringList{"--batch"} << two << 5
        << QByteArray("1800\nError  (1): admin.fly\nError : Unknown object or method!\n\n");
    QTest::newRow("short error form") << QStringList{} << QList<QByteArray>{syntax, fine} << 5
                                      << QByteArray("Error : Wrong syntax!\n\n1800\n");
    QTest::newRow("a reply that only mentions errors")
        << QStringList{} << QList<QByteArray>{QByteArray("Errors: none (0)\0", 17), fine} << 0
        << QByteArray("Errors: none (0)\n1800\n");
    QTest::newRow("control characters escaped")
        << QStringList{} << QList<QByteArray>{hostile, fine} << 0
        << QByteArray("Caf\xc3\xa9 \\x1b]0;owned\\x07\\x1b[2J\\x0dX\\x81\n1800\n");
    QTest::newRow("control characters escaped in a batch")
        << QStringList{"--batch"} << QList<QByteArray>{hostile, fine} << 0
        << QByteArray("Caf\xc3\xa9 \\x1b]0;owned\\x07\\x1b[2J\\x0dX\\x81\n1800\n");
    QTest::newRow("raw bytes on request")
        << QStringList{"--raw"} << QList<QByteArray>{hostile, QByteArray("a\r\nb\0", 5)} << 0
        << QByteArray("Caf\xe9 \x1b]0;owned\x07\x1b[2J\rX\x81\na\r\nb\n");
    QTest::newRow("raw bytes in a batch")
        << QStringList{"--raw", "--batch"} << QList<QByteArray>{hostile, QByteArray("a\r\nb\0", 5)}
        << 0 << QByteArray("Caf\xe9 \x1b]0;owned\x07\x1b[2J\rX\x81\na\r\nb\n");
}

void TestCliConsole::replies() {
    QFETCH(QStringList, options);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    ScriptedConsole server;
    int next = 0;
    // Replies are handed out in order across packets, so one-by-one and batch runs consume the
    // same list. QList::value past the end yields an empty reply, and the final check of next
    // confirms that exactly two commands reached the server.
    server.replier = [&](const ScriptedConsole::Packet &p) {
        QList<QByteArray> strings;
        for (qsizetype i = 0; i < p.commands.size(); ++i)
            strings.append(replies.value(next++));
        return ScriptedConsole::reply(strings);
    };
    const Run r =
        runCli(consoleArgs(server.port(), options + QStringList{"admin.one", "admin.two"}));
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, out);
    QCOMPARE(next, 2);
}

void TestCliConsole::versionAndHints() {
    // --version must work both alone and after the subcommand, printing the same single line.
    for (const QStringList &args :
         {QStringList{"--version"}, QStringList{"console", "--version"}}) {
        const Run r = runCli(args);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QByteArray("sentrel-cli " SENTREL_VERSION "\n"));
    }
    // A password on the command line is refused with the ways that are offered instead.
    const Run r = runCli({"console", "--host", "h", "--user", "u", "--password=hunter2", "x"});
    // The refusal is a usage error, and it must not echo the password that was given.
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("--password-file") && r.err.contains("SENTREL_PASSWORD"),
             r.err.constData());
    QVERIFY(!r.err.contains("hunter2"));
    // The help lists every exit status.
    const Run help = runCli({"console", "--help"});
    // simplified() collapses runs of whitespace, so these phrases match however the help text
    // wraps its lines.
    for (const char *status : {"0 every", "1 usage", "2 no connection", "3 the server refused",
                               "4 a reply did not", "5 a reply was the server's error"})
        QVERIFY2(help.out.simplified().contains(status), status);
}

QTEST_GUILESS_MAIN(TestCliConsole)
#include "tst_cli_console.moc"
