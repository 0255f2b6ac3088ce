// sentrel-cli query prints the players that the public query tool quakestat prints, for
// the same practice server: a full server whose reply spans several datagrams, and a
// small one. Skipped when quakestat (Debian package qstat) is not installed.

#include "simserver.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.32"));

// Runs a program while this thread's event loop keeps the practice server answering.
QByteArray run(const QString &program, const QStringList &arguments, int *exitCode) {
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!finished.wait(10000)) {
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// "name<TAB>kills<TAB>ping<TAB>team", team in lower case, sorted.
QStringList fromCli(const QByteArray &out) {
    QStringList players;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(3)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 6)
            players << QStringList{f[0], f[2], f[4], f[5].toLower()}.join(QLatin1Char('\t'));
        else
            players << QStringLiteral("unreadable line: ") + line;
    }
    players.sort();
    return players;
}

// quakestat -raw with a tab: a server line, then one line per player (name, kills as its
// "frags", ping, team, and empty fields).
QStringList fromQstat(const QByteArray &out) {
    QStringList players;
    const QStringList lines = QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        players << f.mid(0, 4).join(QLatin1Char('\t'));
    }
    players.sort();
    return players;
}

} // namespace

class TestMonitorQstat : public QObject {
    Q_OBJECT
private slots:
    void samePlayersAsQuakestat_data();
    void samePlayersAsQuakestat();
};

void TestMonitorQstat::samePlayersAsQuakestat_data() {
    QTest::addColumn<int>("players");
    QTest::newRow("full server, several datagrams") << 64;
    QTest::newRow("three players, one datagram") << 3;
}

void TestMonitorQstat::samePlayersAsQuakestat() {
    QFETCH(int, players);
    const QString quakestat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (quakestat.isEmpty())
        QSKIP("quakestat (Debian package qstat) is not installed; ./test.sh installs it");

    SimConfig config;
    config.players = players;
    config.maxPlayers = 64;
    config.isStatic = true;
    config.seed = 23;
    SimServer sim(config);
    QVERIFY2(sim.start(kAddress, 0, 0), qPrintable(sim.errorString()));
    const QString port = QString::number(sim.queryPort());

    int cliExit = 0;
    const QByteArray cli =
        run(QStringLiteral(SENTREL_CLI), {"query", kAddress.toString(), "--port", port}, &cliExit);
    QCOMPARE(cliExit, 0);
    int qstatExit = 0;
    const QByteArray qstat =
        run(quakestat, {"-gps", kAddress.toString() + ':' + port, "-P", "-raw", "\t"}, &qstatExit);
    QCOMPARE(qstatExit, 0);

    const QStringList header = QString::fromUtf8(cli).split(QLatin1Char('\n')).mid(0, 3);
    const QStringList server =
        QString::fromLatin1(qstat).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
    QCOMPARE(header.value(0), QStringLiteral("Server: ") + server.value(2));
    QCOMPARE(header.value(1), QStringLiteral("Map: ") + server.value(3));
    QCOMPARE(header.value(2),
             QStringLiteral("Players: %1/%2").arg(server.value(5), server.value(4)));
    const QStringList mine = fromCli(cli);
    QCOMPARE(mine.size(), players);
    QCOMPARE(mine, fromQstat(qstat));
}

QTEST_GUILESS_MAIN(TestMonitorQstat)
#include "tst_monitor_qstat.moc"
