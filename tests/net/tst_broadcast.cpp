// Broadcasts: how a text becomes "game.sayall" commands, and what the practice server's
// players see of it, also when the server does not answer or refuses the reconnect.
#include "admin/broadcast.h"
#include "console/bfcp.h"
#include "support/practice.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QHostAddress kHost(QStringLiteral("127.0.0.41"));

// What a sayall command carries between its quotes.
QStringList pieces(const QStringList &commands) {
    QStringList out;
    for (const QString &command : commands) {
        if (!command.startsWith(QLatin1String("game.sayall \"")) ||
            !command.endsWith(QLatin1Char('"')))
            return {QStringLiteral("malformed: ") + command};
        out << command.mid(13, command.size() - 14);
    }
    return out;
}

// n characters of words ("word word ..."), cut to exactly n.
QString words(int n) {
    return QStringLiteral("word ").repeated(n / 5 + 1).left(n);
}

struct Fixture {
    SimServer sim;
    BFCP session;
    explicit Fixture(const SimFaults &faults = {}) : sim(config(faults)) {
        Practice::aim(session, kHost, 100ms);
    }
    static SimConfig config(const SimFaults &faults) {
        SimConfig c = Practice::config(8);
        c.faults = faults;
        return c;
    }
    bool open() { return Practice::open(sim, session, kHost); }
};

} // namespace

class TestBroadcast : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void deliveredToThePlayers();
    void eachPieceReachesThePlayersAtMostOnce_data();
    void eachPieceReachesThePlayersAtMostOnce();
};

void TestBroadcast::split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("63 is one command") << words(63) << QStringList{words(63)};
    // words(64) has its last blank among the first 63 at position 60.
    QTest::newRow("64 is two, cut after the last blank")
        << words(64) << QStringList{words(60), QStringLiteral("word")};
    const QString worked =
        QStringLiteral("x").repeated(57) + QLatin1Char(' ') + QStringLiteral("y").repeated(12);
    QTest::newRow("70 with the blank at 58")
        << worked << QStringList{worked.left(58), QStringLiteral("y").repeated(12)};
    const QString solid = QStringLiteral("z").repeated(64) + QStringLiteral(" tail");
    QTest::newRow("no blank in the first 63: empty first piece")
        << solid << QStringList{QString(), solid};
    QTest::newRow("126 kept whole") << words(126) << QStringList{words(60), words(126).mid(60)};
    QTest::newRow("200 cut to 126") << words(200) << QStringList{words(60), words(126).mid(60)};
    const QString longTail = QStringLiteral("abcd ") + QStringLiteral("q").repeated(121);
    QTest::newRow("second piece of 121")
        << longTail << QStringList{QStringLiteral("abcd "), QStringLiteral("q").repeated(121)};
    QTest::newRow("only CR LF pairs") << QStringLiteral("\r\n\r\n") << QStringList{QString()};
    QTest::newRow("CR LF pairs join a reason")
        << QStringLiteral("Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n")
        << QStringList{QStringLiteral("Please Don't Shoot your Teammates Vehicles!!!")};
    QTest::newRow("double quotes become two single quotes")
        << QStringLiteral("say \"hi\" \"") << QStringList{QStringLiteral("say ''hi'' ''")};
    // The doubled quote counts: 62 characters and a quote are 64 on the wire.
    QTest::newRow("quotes count towards the limits")
        << words(62) + QLatin1Char('"') << QStringList{words(60), QStringLiteral("wo''")};
    QTest::newRow("tab, lone LF and CR, NUL become blanks")
        << QStringLiteral("a\tb\nc\rd") + QChar(0) + QStringLiteral("e")
        << QStringList{QStringLiteral("a b c d e")};
    const QString tabbed =
        QStringLiteral("t").repeated(10) + QLatin1Char('\t') + QStringLiteral("u").repeated(60);
    QTest::newRow("a tab is a place to cut")
        << tabbed
        << QStringList{QStringLiteral("t").repeated(10) + QLatin1Char(' '),
                       QStringLiteral("u").repeated(60)};
}

void TestBroadcast::split() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QStringList commands = Broadcast::commands(text);
    QCOMPARE(pieces(commands), expected);
    for (const QString &piece : pieces(commands)) {
        QVERIFY(!piece.contains(QLatin1Char('"')));
        for (const QChar c : piece)
            QVERIFY2(c.unicode() >= 0x20, qPrintable(piece));
    }
}

void TestBroadcast::deliveredToThePlayers() {
    Fixture f;
    QVERIFY(f.open());
    QSignalSpy chat(&f.sim, &SimServer::chatMessage);
    const QString text = QStringLiteral("KICKING Cheater_Joe for team killing again and again, "
                                        "\"warned\" three times\r\n");
    QCOMPARE(QCoro::waitFor(BroadcastMessage(&f.session, text)), CommandOutcome::Done);
    QCOMPARE(f.sim.game().chatLog(),
             (QStringList{QStringLiteral("KICKING Cheater_Joe for team killing again and again, "),
                          QStringLiteral("''warned'' three times")}));
    QCOMPARE(chat.size(), 2);
}

void TestBroadcast::eachPieceReachesThePlayersAtMostOnce_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<CommandOutcome>("outcome");
    QTest::addColumn<int>("said");
    QTest::addColumn<int>("logins");
    QTest::newRow("taken") << "" << CommandOutcome::Done << 2 << 0;
    // Certainly not written: both pieces go over a fresh log-in.
    QTest::newRow("closed before the write") << "closed" << CommandOutcome::Done << 2 << 1;
    QTest::newRow("closed, log-in refused")
        << "closed, refused" << CommandOutcome::Failed << 0 << 1;
    // Written and never answered: each piece went once, and may have been seen; the
    // second over a fresh log-in, as the first one's connection may owe its reply.
    QTest::newRow("silent console") << "silent" << CommandOutcome::Unknown << 2 << 1;
    // The first piece ran and its reply was cut off with the connection: the second
    // piece goes over a fresh log-in, the first is not repeated.
    QTest::newRow("first piece's reply cut off") << "cut" << CommandOutcome::Done << 2 << 1;
    QTest::newRow("second piece's reply cut off")
        << "cut second" << CommandOutcome::Unknown << 2 << 0;
}

void TestBroadcast::eachPieceReachesThePlayersAtMostOnce() {
    QFETCH(QString, trouble);
    QFETCH(CommandOutcome, outcome);
    QFETCH(int, said);
    QFETCH(int, logins);
    Fixture f;
    QVERIFY(f.open());
    SimFaults faults;
    faults.refuseLogin = trouble.contains(QLatin1String("refused"));
    faults.silentConsole = trouble == QLatin1String("silent");
    f.sim.setFaults(faults);
    if (trouble.startsWith(QLatin1String("closed"))) {
        f.sim.dropConnections();
        QTRY_VERIFY(!f.session.isConnected());
    }
    // Two pieces: "alpha aaa...a " and "omega tail end".
    const QString text = QStringLiteral("alpha ") + QString(55, QLatin1Char('a')) +
                         QStringLiteral(" omega tail end");
    if (trouble == QLatin1String("cut"))
        f.sim.loseNextReply(SimReplyLoss::Cut, QStringLiteral("game.sayall \"alpha"));
    if (trouble == QLatin1String("cut second"))
        f.sim.loseNextReply(SimReplyLoss::Cut, QStringLiteral("game.sayall \"omega"));
    QSignalSpy loginSpy(&f.sim, &SimServer::loginAttempt);

    QCOMPARE(QCoro::waitFor(BroadcastMessage(&f.session, text)), outcome);
    QCOMPARE(f.sim.game().chatLog().size(), said);
    if (said == 2)
        QCOMPARE(f.sim.game().chatLog(),
                 (QStringList{text.left(62), QStringLiteral("omega tail end")}));
    QCOMPARE(loginSpy.size(), logins);
}

QTEST_GUILESS_MAIN(TestBroadcast)
#include "tst_broadcast.moc"
