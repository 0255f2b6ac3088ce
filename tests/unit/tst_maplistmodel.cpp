/*
 * Tests MapListModel as a view sees it: entries set at once, the next mark shown in the text,
 * change signals, and rows out of range.
 */
#include "maps/maplistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList shown(const MapListModel &m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r)).toString();
    return out;
}

} // namespace

class TestMapListModel : public QObject {
    Q_OBJECT
private slots:
    void entriesAndMarks();
};

void TestMapListModel::entriesAndMarks() {
    MapListModel m;
    // The tester checks the model's consistency after every change for the rest of the test.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setEntries({{"el_alamein", "el_alamein"}, {"wake", " wake"}, {"berlin", "berlin", true}});
    QCOMPARE(shown(m), (QStringList{"el_alamein", " wake", "berlin <== Next"}));
    // The commands need the console's spelling, whatever the list shows.
    QCOMPARE(m.data(m.index(1), MapListModel::ConsoleNameRole).toString(), QStringLiteral("wake"));
    QCOMPARE(m.data(m.index(2), MapListModel::NextMarkRole).toBool(), true);

    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.setNextMark(0, true);
    m.setNextMark(0, true); // already marked: nothing to tell the view
    // Rows 7 and -1 do not exist and must emit nothing, which leaves one change for row 0.
    m.setNextMark(7, true);
    m.setNextMark(-1, true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex(), m.index(0));
    QCOMPARE(m.text(0), QStringLiteral("el_alamein <== Next"));

    m.clearNextMarks();
    QCOMPARE(shown(m), (QStringList{"el_alamein", " wake", "berlin"}));
    // Clearing the marks on rows 0 and 2 adds two changes.
    QCOMPARE(changed.size(), 3);
    // Row 3 lies past the end and yields empty text and an empty entry.
    QCOMPARE(m.text(3), QString());
    QCOMPARE(m.entry(3), MapEntry{});

    m.clear();
    QCOMPARE(m.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestMapListModel)
#include "tst_maplistmodel.moc"
