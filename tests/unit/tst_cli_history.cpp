// sentrel-cli history: the record printed as tab-separated lines, oldest first, its
// filters, control characters kept off the terminal, and the exit statuses.
#include "record/banrecordstore.h"
#include "record/historyquery.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Result of one run. A status of -1 is left when the process timed out, which fails every status
// comparison.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built command-line binary with "history" prepended to the arguments.
Run cli(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(SENTREL_CLI), QStringList{QStringLiteral("history")} + args);
    // Closing stdin means the program cannot wait on input and hang until the timeout.
    p.closeWriteChannel();
    Run r;
    // After 30 seconds the process is killed and the default Run is returned, with empty output
    // and a status of -1.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

RecordedAction action(const QString &kind, const QString &profile, const QString &player,
                      const char *time, const QString &text, const QString &outcome) {
    RecordedAction a;
    // The text has no zone, so it is parsed as a local wall time. setTimeZone then relabels that
    // same wall time as UTC. The warning's time is printed back with ".000Z" added and its hours
    // unchanged.
    a.time = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate);
    a.time.setTimeZone(QTimeZone::utc());
    a.profile = profile;
    a.server = QStringLiteral("192.0.2.10");
    a.playerName = player;
    a.playerAddress = QStringLiteral("10.0.0.7:2753");
    a.consoleId = 7;
    a.action = kind;
    a.text = text;
    a.outcome = outcome;
    return a;
}

// Expected output lines: fields are separated by tabs and each record ends in a newline. Control
// characters in names and texts are printed as a backslash, "x" and two hex digits, so a tab
// becomes the four characters \x09.
const QByteArray kWarn = "2026-12-10T08:00:00.000Z\tDefault\t192.0.2.10\twarn\tAnn\t"
                         "10.0.0.7:2753\t7\tWARNING!!! Ann for TeamKilling!!!\tok\n";
const QByteArray kBan = "2026-12-12T09:30:00.000Z\tLan Party\t192.0.2.10\tban\tBo\\x09b\\x1b[2J\t"
                        "10.0.0.7:2753\t7\tBANNING Bo\\x0ab\tok\n";
const QByteArray kKick = "2026-12-11T00:00:00.000Z\tDefault\t192.0.2.10\tkick\tannie\t"
                         "10.0.0.7:2753\t7\tKICKING annie\tcancelled\n";

} // namespace

class TestCliHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void history_data();
    void history();
    void refusals_data();
    void refusals();

private:
    // One record shared by every test row, filled once in initTestCase and deleted with the
    // object.
    QTemporaryDir m_folder;
};

void TestCliHistory::initTestCase() {
    BanRecordStore store;
    // The record is created in the temporary folder; every later run of the binary reads it
    // through --folder.
    QVERIFY(store.open(BanRecordStore::pathIn(m_folder.path()), BanRecordStore::Mode::ReadWrite)
                .opened());
    QVERIFY(store
                .append(action("warn", "Default", "Ann", "2026-12-10T08:00:00",
                               "WARNING!!! Ann for TeamKilling!!!", "ok"))
                .isEmpty());
    // A name with a tab and an escape sequence, a text with a line break.
    QVERIFY(store
                .append(action("ban", "Lan Party", "Bo\tb\x1b[2J", "2026-12-12T09:30:00",
                               "BANNING Bo\nb", "ok"))
                .isEmpty());
    // Recorded last though earlier: the record's own order counts.
    QVERIFY(store
                .append(action("kick", "Default", "annie", "2026-12-11T00:00:00", "KICKING annie",
                               "cancelled"))
                .isEmpty());
}

void TestCliHistory::history_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    // Output follows the order of appending, so the kick comes after the ban even though its time
    // is earlier.
    QTest::newRow("all") << QStringList{} << kWarn + kBan + kKick;
    QTest::newRow("profile with a blank") << QStringList{"--profile", "Lan Party"} << kBan;
    // A bare day means from the start of that day: the ban and the kick are kept, and the earlier
    // warning is dropped.
    QTest::newRow("since a day") << QStringList{"--since", "2026-12-11"} << kBan + kKick;
    // The lower bound includes its own time: the ban, recorded exactly at this minute, is kept.
    QTest::newRow("since a time") << QStringList{"--since", "2026-12-12T09:30Z"} << kBan;
    // The player filter matches part of the name and ignores case, so "ANN" finds both Ann and
    // annie.
    QTest::newRow("player, case aside") << QStringList{"--player", "ANN"} << kWarn + kKick;
    // Quotes and percent signs are matched as plain text, so this finds nothing rather than every
    // row.
    QTest::newRow("player with quote and percent")
        << QStringList{"--player", "x' OR '1'='1%"} << QByteArray();
    // Text exactly at the length limit is accepted and exits 0; one character more is refused
    // below.
    QTest::newRow("player, the longest text taken")
        << QStringList{"--player", QString(History::kMaxPlayerText, u'n')} << QByteArray();
    // Filters combine: Default excludes the ban, and "nie" matches only annie.
    QTest::newRow("all filters") << QStringList{"--profile",  "Default",  "--since",
                                                "2026-12-10", "--player", "nie"}
                                 << kKick;
}

void TestCliHistory::history() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const Run r = cli(args + QStringList{"--folder", m_folder.path()});
    // A successful query must write nothing to stderr and must print exactly the expected bytes.
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
}

void TestCliHistory::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("bad date") << QStringList{"--since", "12/11/2026"} << 1;
    QTest::newRow("stray argument") << QStringList{"extra"} << 1;
    QTest::newRow("player text too long")
        << QStringList{"--player", QString(History::kMaxPlayerText + 1, u'n')} << 1;
    // Beyond what the database takes as a pattern: still the user's error, not the record's.
    QTest::newRow("player text far too long") << QStringList{"--player", QString(60000, u'%')} << 1;
    // Status 2 is for a record that cannot be opened. Status 1 is for a mistake in the arguments.
    QTest::newRow("no record there") << QStringList{"--folder", "/nonexistent"} << 2;
}

void TestCliHistory::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // Rows that name their own folder keep it; all others read the shared record.
    if (!args.contains("--folder"))
        args << "--folder" << m_folder.path();
    const Run r = cli(args);
    QCOMPARE(r.status, status);
    // A refusal prints no partial output and always explains itself on stderr.
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
