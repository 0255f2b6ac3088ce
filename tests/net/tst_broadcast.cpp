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
const QString kNoOutput(QChar(0));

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
    void attemptsAreBounded_data();
    void attemptsAreBounded();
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
    QCOMPARE(QCoro::waitFor(BroadcastMessage(&f.session, text)), kNoOutput);
    QCOMPARE(f.sim.game().chatLog(),
             (QStringList{QStringLiteral("KICKING Cheater_Joe for team killing again and again, "),
                          QStringLiteral("''warned'' three times")}));
    QCOMPARE(chat.size(), 2);
}

void TestBroadcast::attemptsAreBounded_data() {
    QTest::addColumn<bool>("refuseReconnect");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("reconnects");
    // Each reconnect logs in afresh and is let in, but nothing is ever answered: the
    // third unanswered attempt is the last.
    QTest::newRow("silent console") << false << 3 << 2;
    // The first reconnect is refused: one attempt, one reconnect.
    QTest::newRow("refused log-in") << true << 1 << 1;
}

void TestBroadcast::attemptsAreBounded() {
    QFETCH(bool, refuseReconnect);
    QFETCH(int, attempts);
    QFETCH(int, reconnects);
    Fixture f;
    QVERIFY(f.open());
    SimFaults faults;
    faults.silentConsole = true;
    faults.refuseLogin = refuseReconnect;
    f.sim.setFaults(faults);
    QSignalSpy commands(&f.sim, &SimServer::commandReceived);
    QSignalSpy logins(&f.sim, &SimServer::loginAttempt);

    QCOMPARE(QCoro::waitFor(BroadcastMessage(&f.session, words(100))), QString());
    // Two pieces per attempt, both sent again every time.
    QCOMPARE(commands.size(), 2 * attempts);
    QCOMPARE(logins.size(), reconnects);
}

QTEST_GUILESS_MAIN(TestBroadcast)
#include "tst_broadcast.moc"
