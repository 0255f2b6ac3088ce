#include "admin/banlistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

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
};

void TestBanlistModel::rowsComeAndGo() {
    BanlistModel m;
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
    QVERIFY(!m.removeEntry(3));
    QVERIFY(!m.removeEntry(-1));
    QCOMPARE(removed.size(), 0);
    QVERIFY(m.removeEntry(1));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m.entries(), (QList<BanEntry>{{"10.0.0.66", ""}, {"198.51.100.4", "TK_Tommy"}}));
    QCOMPARE(m.entry(5), BanEntry{});

    QVERIFY(m.removeEntry(0));
    QVERIFY(m.removeEntry(0));
    QVERIFY(m.isEmpty());
    m.append({"203.0.113.9", "Griefer"});
    m.clear();
    QCOMPARE(m.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestBanlistModel)
#include "tst_banlistmodel.moc"
