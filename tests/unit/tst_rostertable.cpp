/*
 * Unit tests for RosterTableModel, the table model that shows a roster of players. They check
 * filling, sorting, header clicks, header and team decorations, persistent indexes, mixed-name
 * ordering and the name column width. There are two ways to reach a sorted grid: FillRosterGrid
 * followed by setSort and SortRosterGrid, or setSort followed by UpdateRosterGrid. The tests check
 * that both give the same rows, and that an update announces only the cells and rows that changed.
 * Most tests attach a QAbstractItemModelTester, so any breach of the model contract during a
 * change fails the test.
 */
#include "status/rostertablemodel.h"
#include "support/statusfixtures.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using StatusFixtures::player;

namespace {

// The four players come in an order that no sort column matches, so every tested sort visibly
// reorders them. Scores are 10, 9, 100 and -2, pings are 60, 100, 8 and 45, and zed is the only
// player on team 1 (Axis). bravo is built without an address or console id, and its console id
// cell reads -1.
Roster sample() {
    return {player("  zed ", 10, 3, 1, 60, 1, "10.0.0.5:14567", 4),
            player("Alpha", 9, 12, 2, 100, 2, "10.0.0.12:14567", 12),
            player("bravo", 100, 3, 0, 8, 7),
            player("Charlie", -2, 0, 9, 45, 0, "10.0.0.9:14567", 2)};
}

// A run of cells announced as changed: the row, its first and last column.
struct CellRun {
    int row;
    int first;
    int last;
    // The defaulted equality lets QCOMPARE match a whole list of runs collected from a spy against
    // the expected list.
    friend bool operator==(const CellRun &, const CellRun &) = default;
};
using CellRuns = QList<CellRun>;

// Collects the displayed text of one column, top to bottom, so a single comparison checks a whole
// sort order.
QStringList column(const RosterTableModel &m, int c) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.cellText(r, c);
    return out;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows its partner reads
// through QFETCH.
class TestRosterTable : public QObject {
    Q_OBJECT
private slots:
    void fillShowsTheRoster();
    void sortOrders_data();
    void sortOrders();
    void refreshAnnouncesOnlyWhatChanged_data();
    void refreshAnnouncesOnlyWhatChanged();
    void headerClicks();
    void headerMarksAndTeamIcons();
    void selectionFollowsTheSort();
    void mixedNamesSortWithoutTrouble();
    void nameColumnWidth();
};

void TestRosterTable::fillShowsTheRoster() {
    RosterTableModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m.columnCount(), 8);
    QCOMPARE(m.rowCount(), 0);
    // The eighth header, for the console id column, is empty.
    const QStringList headers{"Player", "S", "K", "D", "Ping", "Team", "IP", ""};
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(m.headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(m.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignHCenter | Qt::AlignBottom);
    }

    m.FillRosterGrid(sample());
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.data(m.index(0, 0)).toString(), QStringLiteral("zed")); // blanks trimmed
    QCOMPARE(m.player(0).Name, QStringLiteral("  zed "));              // the record keeps them
    QCOMPARE(column(m, RosterTableModel::ScoreColumn), (QStringList{"10", "9", "100", "-2"}));
    QCOMPARE(column(m, RosterTableModel::TeamColumn),
             (QStringList{"Axis", "Allied", "Allied", "Allied"}));
    // bravo has no console id and shows -1.
    QCOMPARE(column(m, RosterTableModel::ConsoleIdColumn), (QStringList{"4", "12", "-1", "2"}));
    QCOMPARE(m.data(m.index(1, RosterTableModel::AddressColumn)).toString(),
             QStringLiteral("10.0.0.12:14567"));
    // TeamRole gives the raw team number, while the display text gives the team name. Team 1 reads
    // Axis, and the other teams in the sample read Allied.
    QCOMPARE(m.data(m.index(0, RosterTableModel::TeamColumn), RosterTableModel::TeamRole).toInt(),
             1);
    // Columns 1 to 5 centred at the bottom, the others as the view likes.
    for (int c = 0; c < 8; ++c) {
        const QVariant a = m.data(m.index(0, c), Qt::TextAlignmentRole);
        QCOMPARE(a.isValid(), c >= 1 && c <= 5);
    }

    // Filling with an empty roster removes every row.
    m.FillRosterGrid({});
    QCOMPARE(m.rowCount(), 0);
}

void TestRosterTable::sortOrders_data() {
    QTest::addColumn<int>("sortColumn");
    // Order 1 means ascending and order 2 descending, matching the values SortOrder reports in
    // headerClicks.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("names ascending, letter case ignored")
        << 0 << 1 << QStringList{"Alpha", "bravo", "Charlie", "zed"};
    QTest::newRow("names descending") << 0 << 2 << QStringList{"zed", "Charlie", "bravo", "Alpha"};
    // Ascending by value gives -2, 9, 10, 100. Compared as text, "100" would come before "9".
    QTest::newRow("scores by value, not as text")
        << 1 << 1 << QStringList{"Charlie", "Alpha", "zed", "bravo"};
    QTest::newRow("scores descending") << 1 << 2 << QStringList{"bravo", "zed", "Alpha", "Charlie"};
    // zed and bravo both have 3 kills, and zed, which is first in the roster, stays ahead of
    // bravo.
    QTest::newRow("equal kills keep their order")
        << 2 << 1 << QStringList{"Charlie", "zed", "bravo", "Alpha"};
    QTest::newRow("ping") << 4 << 1 << QStringList{"bravo", "Charlie", "zed", "Alpha"};
    // The three Allied players come before Axis zed and keep their roster order among themselves.
    QTest::newRow("team text") << 5 << 1 << QStringList{"Alpha", "bravo", "Charlie", "zed"};
    // Descending console ids are 12, 4, 2 and -1, read as numbers.
    QTest::newRow("console ids by value")
        << 7 << 2 << QStringList{"Alpha", "zed", "Charlie", "bravo"};
}

// Checks each sort order reached both by sorting a filled grid and by updating a sorted one.
void TestRosterTable::sortOrders() {
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(QStringList, names);
    RosterTableModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.FillRosterGrid(sample());
    m.setSort(sortColumn, order);
    m.SortRosterGrid();
    QCOMPARE(column(m, 0), names);

    // A refresh's update sorts alike, whatever the rows shown before it.
    RosterTableModel u;
    QAbstractItemModelTester updateTester(&u,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    u.setSort(sortColumn, order);
    // mid(1, 2) shows only Alpha and bravo first, so the second update must insert zed and Charlie
    // into their sorted places.
    u.UpdateRosterGrid(sample().mid(1, 2));
    u.UpdateRosterGrid(sample());
    QCOMPARE(u.rows(), m.rows());
}

// Each row starts from the sample sorted by score descending and gives the next roster, together
// with the dataChanged runs and the counts of insert and remove signals it must cause.
void TestRosterTable::refreshAnnouncesOnlyWhatChanged_data() {
    QTest::addColumn<Roster>("next");
    QTest::addColumn<CellRuns>("changed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    const int ping = RosterTableModel::PingColumn;
    const int address = RosterTableModel::AddressColumn;
    // Sorted by score descending: bravo 100, zed 10, Alpha 9, Charlie -2.
    QTest::newRow("nothing changed") << sample() << CellRuns{} << 0 << 0;
    Roster pinged = sample();
    pinged[1].Ping = 101; // Alpha, row 2
    // Only Alpha's ping cell changes, so a single one-cell run is announced.
    QTest::newRow("one ping") << pinged << CellRuns{{2, ping, ping}} << 0 << 0;
    Roster ends = sample();
    ends[2].Ping = 9;     // bravo, row 0
    ends[3].Address = ""; // Charlie, row 3
    // Two separate changes give two runs, listed in row order.
    QTest::newRow("first and last row")
        << ends << CellRuns{{0, ping, ping}, {3, address, address}} << 0 << 0;
    Roster scored = sample();
    scored[0].Kills = 4; // zed, row 1: score and kills together, ping apart
    scored[0].Score = 11;
    scored[0].Ping = 61;
    // Score (column 1) and kills (column 2) are neighbours and merge into one run. Deaths (column
    // 3) did not change, so the ping change stays a run of its own.
    QTest::newRow("runs of cells in a row")
        << scored << CellRuns{{1, 1, 2}, {1, ping, ping}} << 0 << 0;
    Roster overtaken = sample();
    overtaken[1].Score = 12; // Alpha passes zed: rows 1 and 2 swap, every cell differs
    QTest::newRow("two rows swap")
        << overtaken << CellRuns{{1, 0, RosterTableModel::ColumnCount - 1}, {2, 0, 7}} << 0 << 0;
    Roster joined = sample();
    joined << StatusFixtures::player("Delta", -5, 0, 0, 50, 1);
    // Delta's score of -5 sorts last, so it is appended at row 4. That gives one insert and no
    // cell changes.
    QTest::newRow("a player joins at the end") << joined << CellRuns{} << 1 << 0;
    Roster left = sample();
    left.removeAt(1); // Alpha leaves: Charlie moves up to row 2
    // Charlie's record replaces Alpha's in row 2, which changes every cell there, and the last row
    // is removed once.
    QTest::newRow("a player leaves") << left << CellRuns{{2, 0, 7}} << 0 << 1;
}

// Applies one update after a sorted start and records every signal it emits. It then checks the
// update against a model built whole from the same roster.
void TestRosterTable::refreshAnnouncesOnlyWhatChanged() {
    QFETCH(Roster, next);
    QFETCH(CellRuns, changed);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    RosterTableModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setSort(RosterTableModel::ScoreColumn, RosterTableModel::Descending);
    m.UpdateRosterGrid(sample());

    QSignalSpy dataChanged(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy rowsIn(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy rowsOut(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&m, &QAbstractItemModel::layoutChanged);
    m.UpdateRosterGrid(next);

    CellRuns announced;
    // Each entry the spy records holds the signal's top-left and bottom-right indexes.
    for (const QList<QVariant> &signal : dataChanged) {
        const QModelIndex from = signal[0].toModelIndex();
        const QModelIndex to = signal[1].toModelIndex();
        QCOMPARE(from.row(), to.row());
        announced << CellRun{from.row(), from.column(), to.column()};
    }
    QCOMPARE(announced, changed);
    QCOMPARE(rowsIn.size(), inserted);
    QCOMPARE(rowsOut.size(), removed);
    // The update must use row and cell signals only, never a reset or a layout change.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(layout.size(), 0);

    RosterTableModel whole;
    whole.FillRosterGrid(next);
    whole.setSort(RosterTableModel::ScoreColumn, RosterTableModel::Descending);
    whole.SortRosterGrid();
    QCOMPARE(m.rows(), whole.rows());
}

// Checks sort state changes from header clicks and from a view's sort request.
void TestRosterTable::headerClicks() {
    RosterTableModel m;
    m.FillRosterGrid(sample());
    m.setSort(3, RosterTableModel::Descending);
    // resetSort returns to column 0 ascending, whatever sort was set before.
    m.resetSort();
    QCOMPARE(m.SortColumn(), 0);
    QCOMPARE(m.SortOrder(), 1);
    // Another column: descending first.
    m.headerClicked(1);
    QCOMPARE(m.SortColumn(), 1);
    QCOMPARE(m.SortOrder(), 2);
    // Score descending puts bravo, with 100, first.
    QCOMPARE(column(m, 0).first(), QStringLiteral("bravo"));
    // The same column again: the other order, and back.
    m.headerClicked(1);
    QCOMPARE(m.SortOrder(), 1);
    // Score ascending puts Charlie, with -2, first.
    QCOMPARE(column(m, 0).first(), QStringLiteral("Charlie"));
    m.headerClicked(1);
    QCOMPARE(m.SortOrder(), 2);
    // A view's own request maps onto the same state.
    m.sort(4, Qt::AscendingOrder);
    QCOMPARE(m.SortColumn(), 4);
    QCOMPARE(m.SortOrder(), 1);
    // Ping ascending puts bravo, with 8, first.
    QCOMPARE(column(m, 0).first(), QStringLiteral("bravo"));
}

// The strings passed to setSortMarks and setTeamDecorations come back unchanged as DecorationRole
// data.
void TestRosterTable::headerMarksAndTeamIcons() {
    RosterTableModel m;
    m.setSortMarks(QStringLiteral("up"), QStringLiteral("down"));
    m.setTeamDecorations(QStringLiteral("axis-icon"), QStringLiteral("allied-icon"));
    m.FillRosterGrid(sample());
    QSignalSpy header(&m, &QAbstractItemModel::headerDataChanged);
    m.setSort(2, RosterTableModel::Ascending);
    m.SortRosterGrid();
    // Sorting emits headerDataChanged, so a view learns that the mark moved.
    QVERIFY(!header.isEmpty());
    // Only the sorted column carries the mark.
    for (int c = 0; c < 8; ++c) {
        const QVariant mark = m.headerData(c, Qt::Horizontal, Qt::DecorationRole);
        QCOMPARE(mark, c == 2 ? QVariant(QStringLiteral("up")) : QVariant());
    }
    // Clicking the sorted column again switches it to descending, and its mark becomes the second
    // string.
    m.headerClicked(2);
    QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::DecorationRole).toString(),
             QStringLiteral("down"));
    for (int r = 0; r < m.rowCount(); ++r) {
        const QString icon =
            m.data(m.index(r, RosterTableModel::TeamColumn), Qt::DecorationRole).toString();
        // Team 1 gets the first icon and every other team the second, in line with the Axis and
        // Allied texts.
        QCOMPARE(icon, m.player(r).Team == 1 ? QStringLiteral("axis-icon")
                                             : QStringLiteral("allied-icon"));
        QVERIFY(!m.data(m.index(r, 0), Qt::DecorationRole).isValid());
    }
}

// A persistent index on Charlie's address cell must follow Charlie when a sort moves the rows.
void TestRosterTable::selectionFollowsTheSort() {
    RosterTableModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.FillRosterGrid(sample());
    const QPersistentModelIndex charlie(m.index(3, 6));
    m.setSort(0, RosterTableModel::Ascending);
    m.SortRosterGrid();
    // Ascending by name gives Alpha, bravo, Charlie, zed, so Charlie moves from row 3 to row 2 and
    // the column stays the same.
    QCOMPARE(charlie.row(), 2);
    QCOMPARE(charlie.column(), 6);
    QCOMPARE(charlie.data().toString(), QStringLiteral("10.0.0.9:14567"));
}

void TestRosterTable::mixedNamesSortWithoutTrouble() {
    // Numbers by value and texts by letters would go round in a circle for these
    // (2 < 10, "10" < "1a", "1a" < "2"); numbers ahead of texts keeps it a true order.
    Roster roster;
    // The names mix signed numbers, a space-padded number, an exponent form, an infinity word, the
    // empty name and two names that differ only in letter case.
    const QStringList names{"1a", "10", "2", "b", "B", "1e5", "inf", " 3 ", "", "-1"};
    for (const QString &n : names)
        roster << player(n, 0, 0, 0, 0, 2);
    RosterTableModel m;
    m.FillRosterGrid(roster);
    m.setSort(0, RosterTableModel::Ascending);
    m.SortRosterGrid();
    // -1, 2, 3 and 10 count as numbers and come first, in value order. The padded " 3 " is shown
    // trimmed, while "1e5" and "inf" sort among the texts.
    QCOMPARE(column(m, 0), (QStringList{"-1", "2", "3", "10", "1e5", "", "1a", "B", "b", "inf"}));
    // compareGeneric returns -1 when the first argument sorts before the second and a positive
    // value when it sorts after.
    QCOMPARE(compareGeneric("2", "10"), -1);
    QCOMPARE(compareGeneric("10", "1a"), -1);
    QVERIFY(compareGeneric("1a", "2") > 0);
}

// nameColumnTwips returns 1600 for arguments up to 29 and 1360 from 30 onwards, checked up to 64.
void TestRosterTable::nameColumnWidth() {
    QCOMPARE(RosterTableModel::nameColumnTwips(1), 1600);
    QCOMPARE(RosterTableModel::nameColumnTwips(29), 1600);
    QCOMPARE(RosterTableModel::nameColumnTwips(30), 1360);
    QCOMPARE(RosterTableModel::nameColumnTwips(64), 1360);
}

// The GUI-less main runs these tests under QCoreApplication, so the model is exercised without
// widgets.
QTEST_GUILESS_MAIN(TestRosterTable)
#include "tst_rostertable.moc"
