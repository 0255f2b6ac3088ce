// sentrel-simserver as a program: its command line, its output, Ctrl-C, and the
// project's console client (sentrel-cli console) against it.
#include "simoptions.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>

namespace {

// Ports the program reported in its banner; each stays 0 when the banner never showed it, and
// tests treat 0 as "did not start".
struct Ports {
    quint16 console = 0;
    quint16 query = 0;
};

// Starts the program on any free loopback ports and reads them from its banner.
class Program {
public:
    // Asks for port 0 on both sockets so the operating system picks free ports, which lets several
    // instances run side by side. The test's extra switches come after these four arguments. The
    // constructor then polls standard output for up to 10 seconds until both ports can be read or
    // the process has exited.
    explicit Program(const QStringList &extra) {
        process.start(QStringLiteral(SENTREL_SIMSERVER),
                      QStringList{QStringLiteral("--console-port"), QStringLiteral("0"),
                                  QStringLiteral("--query-port"), QStringLiteral("0")} +
                          extra);
        // Captures the decimal port after "console (TCP)", one or more spaces and the loopback
        // address; the query pattern does the same for the UDP line.
        const QRegularExpression console(
            QStringLiteral("console \\(TCP\\) +127\\.0\\.0\\.1:(\\d+)"));
        const QRegularExpression query(
            QStringLiteral("status query \\(UDP\\) +127\\.0\\.0\\.1:(\\d+)"));
        // Leaves the ports at 0 when the program does not come up; tests check them.
        [[maybe_unused]] const bool up = QTest::qWaitFor(
            [&] {
                // Each read returns only the bytes that arrived since the last one, so they are
                // appended to output; this keeps the whole banner for matching and the whole log
                // for readOutput.
                output += process.readAllStandardOutput();
                // The banner ends with the map line; before it, a port may be half written.
                const QString text = QString::fromUtf8(output);
                const auto c = console.match(text);
                const auto q = query.match(text);
                if (text.contains(QLatin1String("\n  map ")) && c.hasMatch() && q.hasMatch()) {
                    ports.console = quint16(c.captured(1).toUInt());
                    ports.query = quint16(q.captured(1).toUInt());
                    return true;
                }
                // Ends the wait early when the process has exited, for example after a failed
                // bind, so a failed start does not take the full 10 seconds.
                return process.state() == QProcess::NotRunning;
            },
            10000);
    }
    // Kills a program the test left running and waits up to 2 seconds, so no server outlives its
    // test case.
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    // Appends any new output and returns everything the program has printed so far, banner
    // included.
    QString readOutput() {
        output += process.readAllStandardOutput();
        return QString::fromUtf8(output);
    }

    QProcess process;
    QByteArray output;
    Ports ports;
};

// Result of one client run; status stays -1 only if cli never fills it, and cli always sets it
// from the exit code.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the console client once against the loopback port as user "admin". The password goes
// through the SENTREL_PASSWORD environment variable, not the command line, and each command is a
// separate argument after the fixed ones. With batch set, "--batch" is placed before the commands.
CliRun cli(quint16 port, const QStringList &commands, const QString &password, bool batch = false) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SENTREL_PASSWORD"), password);
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("console"),   QStringLiteral("--host"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                     QString::number(port),       QStringLiteral("--user"),
                     QStringLiteral("admin")};
    if (batch)
        args << QStringLiteral("--batch");
    p.start(QStringLiteral(SENTREL_CLI), args + commands);
    // Closing stdin gives the client end of input at once, so it never waits for typed input the
    // test will not send.
    p.closeWriteChannel();
    // The server runs in another process, so a blocking wait is fine here.
    p.waitForFinished(20000);
    // Returns the exit code plus both streams decoded as UTF-8, read after the wait so they hold
    // everything the client wrote.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// One test slot per behaviour; the two _data slots give table rows to the slot of the same name.
class TestSimProgram : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void badArguments_data();
    void badArguments();
    void portInUse();
    void consoleClientOneByOne();
    void consoleClientBatch();
    void consoleClientRefused();
    void ctrlCStopsCleanly();
};

// Each row pairs command-line switches with a key that selects which group of checks options()
// runs.
void TestSimProgram::options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("check");
    QTest::newRow("defaults") << QStringList{} << "defaults";
    // Passes every switch at once; the "all" branch checks that each one landed in its own field.
    QTest::newRow("every switch") << QStringList{"--bind",
                                                 "127.0.0.9",
                                                 "--console-port",
                                                 "0",
                                                 "--query-port",
                                                 "23001",
                                                 "--user",
                                                 "boss",
                                                 "--password",
                                                 "pw",
                                                 "--name",
                                                 "Rehearsal",
                                                 "--map",
                                                 "wake",
                                                 "--players",
                                                 "20",
                                                 "--max-players",
                                                 "24",
                                                 "--seed",
                                                 "99",
                                                 "--static",
                                                 "--tick",
                                                 "50",
                                                 "--legacy-query",
                                                 "--awkward-names",
                                                 "--hashes",
                                                 "--keep-connections",
                                                 "--refuse-login",
                                                 "--no-key",
                                                 "--silent",
                                                 "--delay",
                                                 "250",
                                                 "--fragment",
                                                 "--drop-mid-reply",
                                                 "--garbage",
                                                 "--duplicate",
                                                 "--reorder",
                                                 "--drop-datagram",
                                                 "2",
                                                 "--omit-final"}
                                  << "all";
    // Unlike --silent and --garbage, which the "all" row shows setting both the console and query
    // flags, these two switches must each set only one side.
    QTest::newRow("separate silences")
        << QStringList{"--silent-query", "--garbage-console"} << "separate";
    // Checks that a reply-loss switch sets the mode and target, and that the repeat count is -1
    // when none is given.
    QTest::newRow("lost replies") << QStringList{"--cut-reply-to", "game.sayall"} << "lost";
}

// Parses in-process rather than starting the program; a program name goes first to stand in the
// place of argv[0], and a parse failure prints the parser's error text.
void TestSimProgram::options() {
    QFETCH(QStringList, args);
    QFETCH(QString, check);
    SimOptions o;
    QString error;
    QVERIFY2(parseSimOptions(QStringList{QStringLiteral("sentrel-simserver")} + args, o, error),
             qPrintable(error));
    const SimConfig &c = o.config;
    const SimFaults &f = c.faults;
    if (check == QLatin1String("defaults")) {
        QCOMPARE(o.bind, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(o.consolePort, quint16(4711));
        QCOMPARE(o.queryPort, quint16(23000));
        QCOMPARE(f, SimFaults());
        // Dropping console connections on map change is on by default; the "all" row shows
        // --keep-connections turning it off.
        QVERIFY(!c.isStatic && !c.legacyQuery && c.dropConsoleOnMapChange);
    } else if (check == QLatin1String("all")) {
        QCOMPARE(o.bind, QHostAddress(QStringLiteral("127.0.0.9")));
        QCOMPARE(o.consolePort, quint16(0));
        QCOMPARE(o.queryPort, quint16(23001));
        QCOMPARE(c.user, QStringLiteral("boss"));
        QCOMPARE(c.password, QStringLiteral("pw"));
        QCOMPARE(c.serverName, QStringLiteral("Rehearsal"));
        // The chosen map is found through startMap, an index into maps, so "--map wake" must
        // select the entry named "wake".
        QCOMPARE(c.maps[c.startMap].name, QStringLiteral("wake"));
        QCOMPARE(c.players, 20);
        QCOMPARE(c.maxPlayers, 24);
        QCOMPARE(c.seed, 99u);
        QCOMPARE(c.tickMs, 50);
        QVERIFY(c.isStatic && c.legacyQuery && c.awkwardNames && c.listHashes);
        QVERIFY(!c.dropConsoleOnMapChange);
        QVERIFY(f.refuseLogin && f.noKey && f.silentConsole && f.silentQuery && f.fragment &&
                f.dropMidReply && f.garbageConsole && f.garbageQuery && f.duplicateDatagrams &&
                f.reorderDatagrams && f.omitFinal);
        QCOMPARE(f.replyDelayMs, 250);
        QCOMPARE(f.dropDatagram, 2);
    } else if (check == QLatin1String("lost")) {
        QCOMPARE(f.replyLoss, SimReplyLoss::Cut);
        QCOMPARE(f.replyLossTo, QStringLiteral("game.sayall"));
        QCOMPARE(f.replyLossTimes, -1);
    } else {
        QVERIFY(f.silentQuery && !f.silentConsole);
        QVERIFY(f.garbageConsole && !f.garbageQuery);
    }
}

// Each row gives switches the program must reject and a piece of text its error message must
// contain.
void TestSimProgram::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--fly"} << "fly";
    QTest::newRow("port not a number") << QStringList{"--console-port", "abc"} << "console-port";
    // 70000 does not fit in a 16-bit port, so the message must name the upper limit 65535.
    QTest::newRow("port too big") << QStringList{"--query-port", "70000"} << "65535";
    QTest::newRow("too many players") << QStringList{"--players", "65"} << "players";
    QTest::newRow("more players than slots")
        << QStringList{"--players", "20", "--max-players", "10"} << "max-players";
    QTest::newRow("not an address") << QStringList{"--bind", "localhost.example"} << "bind";
    QTest::newRow("unknown map") << QStringList{"--map", "atlantis"} << "atlantis";
    QTest::newRow("both passwords")
        << QStringList{"--password", "a", "--password-file", "f"} << "not both";
    QTest::newRow("stray argument") << QStringList{"4711"} << "4711";
    QTest::newRow("two reply losses")
        << QStringList{"--lose-reply-to", "admin", "--close-before", "game"} << "one of";
    // A target made only of a space counts as no target and must be rejected.
    QTest::newRow("reply loss of nothing") << QStringList{"--close-before", " "} << "beginning";
}

// Runs the real program for each bad row: it must exit with status 1 and point the user to --help
// on stderr.
void TestSimProgram::badArguments() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(SENTREL_SIMSERVER), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(err.contains(QLatin1String("--help")));
}

// A second instance asks for the console port the first already holds. It must exit with status 2,
// which sets a failure at start-up apart from a bad-argument status of 1, and must name the busy
// address and protocol.
void TestSimProgram::portInUse() {
    Program first(QStringList{QStringLiteral("--static")});
    QVERIFY(first.ports.console != 0);
    QProcess second;
    second.start(QStringLiteral(SENTREL_SIMSERVER),
                 {QStringLiteral("--console-port"), QString::number(first.ports.console),
                  QStringLiteral("--query-port"), QStringLiteral("0")});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 2);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("127.0.0.1:%1 (TCP)").arg(first.ports.console)),
             qPrintable(err));
}

// Seven commands in one client session against a static server with five players and a custom
// password.
void TestSimProgram::consoleClientOneByOne() {
    Program sim({QStringLiteral("--static"), QStringLiteral("--players"), QStringLiteral("5"),
                 QStringLiteral("--password"), QStringLiteral("pw!")});
    QVERIFY(sim.ports.console != 0);
    const CliRun run =
        cli(sim.ports.console,
            {QStringLiteral("admin.TimeLimit"), QStringLiteral("admin.TimeLimit 2400"),
             QStringLiteral("admin.TimeLimit"), QStringLiteral("game.listplayers"),
             QStringLiteral("game.sayall \"Welcome\""), QStringLiteral("admin.kickplayer 3"),
             QStringLiteral("game.listplayers")},
            QStringLiteral("pw!"));
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // The first read gives the default time limit of 1800. Setting it prints an empty line, and
    // the read after it gives 2400.
    QCOMPARE(lines.value(0), QStringLiteral("1800"));
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.value(2), QStringLiteral("2400"));
    // Every listed player has one "is remote ip: 10." line: 5 in the first list, and 4 after the
    // kick, so 9 in all.
    QCOMPARE(run.out.count(QLatin1String("is remote ip: 10.")), 5 + 4);
    QVERIFY(run.out.contains(QLatin1String("Id: 3 - ")));
    QCOMPARE(run.out.count(QLatin1String("Id: 3 - ")), 1); // kicked before the second list

    // The program printed each command and the chat line, never the password.
    QTRY_VERIFY(sim.readOutput().contains(QLatin1String("> game.listplayers")));
    const QString log = sim.readOutput();
    QVERIFY(log.contains(QLatin1String("log-in as \"admin\": accepted")));
    QVERIFY(log.contains(QLatin1String("> admin.TimeLimit 2400")));
    QVERIFY(log.contains(QLatin1String("chat: Welcome")));
    // The password must not appear anywhere in the server's log, even though the log did record
    // the log-in.
    QVERIFY(!log.contains(QLatin1String("pw!")));
}

// Batch mode with the default password "admin", ending with an empty command.
void TestSimProgram::consoleClientBatch() {
    Program sim({QStringLiteral("--static")});
    const CliRun run =
        cli(sim.ports.console,
            {QStringLiteral("admin.soldierFFRatio"), QStringLiteral("admin.EnableMapVote"),
             QStringLiteral("admin.MaxAllowedConnectionType"),
             QStringLiteral("admin.SetNrOfRounds"), QString()},
            QStringLiteral("admin"), true);
    // Every reply arrived; one of them is the server's error text.
    QCOMPARE(run.status, 5);
    // Replies come in command order: three values, then the two error lines for
    // admin.SetNrOfRounds sent without its argument. Only the start of the output is checked.
    QVERIFY2(run.out.startsWith(QLatin1String("1\n1\nCTLanT1\nError  (1): admin.SetNrOfRounds\n"
                                              "Error : Too few arguments, the min no of "
                                              "arguments is 1!\n")),
             qPrintable(run.out));
}

// Each case starts its own server. A wrong password and a refused log-in both give status 3, while
// a server that sends no key gives status 2.
void TestSimProgram::consoleClientRefused() {
    Program sim({QStringLiteral("--static")});
    const CliRun wrong = cli(sim.ports.console, {QStringLiteral("echo a")}, QStringLiteral("nope"));
    QCOMPARE(wrong.status, 3);
    Program refusing({QStringLiteral("--static"), QStringLiteral("--refuse-login")});
    const CliRun refused =
        cli(refusing.ports.console, {QStringLiteral("echo a")}, QStringLiteral("admin"));
    QCOMPARE(refused.status, 3);
    Program keyless({QStringLiteral("--static"), QStringLiteral("--no-key")});
    const CliRun noKey =
        cli(keyless.ports.console, {QStringLiteral("echo a")}, QStringLiteral("admin"));
    QCOMPARE(noKey.status, 2);
}

// Sends SIGINT with the POSIX kill call, as Ctrl-C in a terminal would. The program must exit
// normally with code 0 after printing "stopping".
void TestSimProgram::ctrlCStopsCleanly() {
    Program sim({QStringLiteral("--static")});
    QVERIFY(sim.ports.console != 0);
    ::kill(pid_t(sim.process.processId()), SIGINT);
    QVERIFY(sim.process.waitForFinished(10000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(sim.readOutput().contains(QLatin1String("stopping")));
}

// Runs the tests under a console-only application object, which still provides the event loop that
// qWaitFor and QTRY_VERIFY spin.
QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
