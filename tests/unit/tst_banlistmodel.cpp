/*
 * Tests BanlistModel, a two-column item model of banned addresses and player names, under
 * QAbstractItemModelTester, which checks every signal and index the model gives against Qt's model
 * rules. One test adds, reads and removes rows and tries indexes out of range; the other replays a
 * scripted list of steps and compares the heading, which tells a banlist that was read from one
 * never read or too long to show.
 */
#include "admin/banlistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Collects the display text of column c for every row, in row order.
QStringList column(const BanlistModel &m, int c) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, c)).toString();
    return out;
}

} // namespace

class TestBanlistModel : public QObject {
    Q_OBJECT
private slots:
    void rowsComeAndGo();
    void heading_data();
    void heading();
};

void TestBanlistModel::rowsComeAndGo() {
    BanlistModel m;
    // The tester watches the model for the whole test and fails it on any inconsistent signal or
    // index.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m.columnCount(), 2);
    QVERIFY(m.isEmpty());

    // Rows read from the server have no name; a ban made here brings one.
    m.setEntries({{"10.0.0.66", ""}, {"192.0.2.17", ""}});
    m.append({"198.51.100.4", "TK_Tommy"});
    QCOMPARE(column(m, BanlistModel::Address),
             (QStringList{"10.0.0.66", "192.0.2.17", "198.51.100.4"}));
    QCOMPARE(column(m, BanlistModel::PlayerName), (QStringList{"", "", "TK_Tommy"}));

    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    // Indexes past the end or below zero return false and emit no rowsRemoved.
    QVERIFY(!m.removeEntry(3));
    QVERIFY(!m.removeEntry(-1));
    QCOMPARE(removed.size(), 0);
    QVERIFY(m.removeEntry(1));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m.entries(), (QList<BanEntry>{{"10.0.0.66", ""}, {"198.51.100.4", "TK_Tommy"}}));
    // An index past the end gives a default-constructed BanEntry.
    QCOMPARE(m.entry(5), BanEntry{});

    QVERIFY(m.removeEntry(0));
    QVERIFY(m.removeEntry(0));
    QVERIFY(m.isEmpty());
    m.append({"203.0.113.9", "Griefer"});
    m.clear();
    QCOMPARE(m.rowCount(), 0);
}

void TestBanlistModel::heading_data() {
    // What happened to the model, in order: "read N" (a reply of N rows), "not read",
    // "too long", "ban" (a row added), "remove" (the first row removed), "clear".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("heading");
    QTest::newRow("nothing read yet") << QStringList{} << "Banlist: (not read)";
    QTest::newRow("read, with rows") << QStringList{"read 2"} << "Banlist:";
    QTest::newRow("read and empty") << QStringList{"read 0"} << "Banlist: (Empty)";
    QTest::newRow("read, then every row removed")
        << QStringList{"read 1", "remove"} << "Banlist: (Empty)";
    QTest::newRow("cleared on the server") << QStringList{"read 2", "clear"} << "Banlist: (Empty)";
    // A reply that never came is no empty banlist, also with a ban made since.
    QTest::newRow("read, then not read again")
        << QStringList{"read 2", "not read"} << "Banlist: (not read)";
    QTest::newRow("not read, a ban made since")
        << QStringList{"not read", "ban"} << "Banlist: (not read)";
    QTest::newRow("too long to show")
        << QStringList{"too long", "ban"} << "Banlist: (too long to show)";
    QTest::newRow("too long, then read") << QStringList{"too long", "read 1"} << "Banlist:";
}

// Replays the steps in order: read N sets N generated rows with empty names, and every other step
// calls the matching model method.
void TestBanlistModel::heading() {
    QFETCH(QStringList, steps);
    QFETCH(QString, heading);
    BanlistModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString &step : steps) {
        if (step.startsWith("read ")) {
            QList<BanEntry> rows;
            for (int i = 0; i < step.mid(5).toInt(); ++i)
                rows.append({QStringLiteral("10.0.0.%1").arg(i + 1), QString()});
            m.setEntries(rows);
        } else if (step == "not read") {
            m.setUnshown(BanlistModel::Coverage::NotRead);
        } else if (step == "too long") {
            m.setUnshown(BanlistModel::Coverage::TooLong);
        } else if (step == "ban") {
            m.append({"192.0.2.7", "Griefer"});
        } else if (step == "remove") {
            QVERIFY(m.removeEntry(0));
        } else if (step == "clear") {
            m.clear();
        }
    }
    QCOMPARE(m.heading(), heading);
}

QTEST_GUILESS_MAIN(TestBanlistModel)
#include "tst_banlistmodel.moc"
