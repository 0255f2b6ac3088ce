/*
 * Unit tests for the map-rotation helpers in MapCommands, run against a MapListModel that
 * modelOf() fills. The rows cover comparing map names, which names are plain enough to put into a
 * console command, and which row MarkNextMap flags after the running map. They also cover the
 * button rules from selectionRule and how nextLevelIs reads the console's reply to a next-level
 * request.
 */
#include "maps/mapcommands.h"
#include "maps/maplistmodel.h"

#include <QTest>

using namespace MapCommands;

namespace {

// Each name serves as both the console name and the shown text of its entry.
MapListModel *modelOf(const QStringList &names, QObject *parent) {
    auto *m = new MapListModel(parent);
    QList<MapEntry> entries;
    for (const QString &name : names)
        entries.append({name, name});
    m->setEntries(entries);
    return m;
}

// Lists the rows whose entry carries the next flag, in row order.
QList<int> markedRows(const MapListModel &m) {
    QList<int> rows;
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.entry(r).next)
            rows << r;
    return rows;
}

} // namespace

class TestMapCommands : public QObject {
    Q_OBJECT
private slots:
    void sameMapName_data();
    void sameMapName();
    void plainMapName_data();
    void plainMapName();
    void markNextMap_data();
    void markNextMap();
    void selection_data();
    void selection();
    void nextLevelReadBack_data();
    void nextLevelReadBack();
};

void TestMapCommands::sameMapName_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("blank vs underscore, case") << "El Alamein"
                                               << "el_alamein" << true;
    QTest::newRow("surrounding blanks") << " wake "
                                        << "wake" << true;
    QTest::newRow("prefix only") << "berlin"
                                 << "berlin_2" << false;
    QTest::newRow("empty vs name") << ""
                                   << "wake" << false;
}

// Checked both ways round, since the result must not depend on argument order.
void TestMapCommands::sameMapName() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(sameMap(a, b), same);
    QCOMPARE(sameMap(b, a), same);
}

void TestMapCommands::plainMapName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    // The accepted rows use only ASCII letters, digits, underscore, dash and dot. Each rejected
    // row adds a character that could split the name into more arguments or commands, or a letter
    // outside ASCII.
    QTest::newRow("console name") << "el_alamein" << true;
    QTest::newRow("digits and dash") << "map-2.v1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank: a second argument") << "wake admin.clearbanlist" << false;
    QTest::newRow("double quote") << "wake\"" << false;
    QTest::newRow("single quote") << "wa'ke" << false;
    QTest::newRow("line feed: a second command") << "wake\nadmin.clearbanlist" << false;
    QTest::newRow("NUL") << QString("wake") + QChar(0) << false;
    QTest::newRow("tab") << "wa\tke" << false;
    QTest::newRow("semicolon: a second command") << "wake;admin.clearbanlist" << false;
    QTest::newRow("backslash") << "maps\\wake" << false;
    QTest::newRow("other punctuation") << "wake(1)" << false;
    QTest::newRow("letter outside ASCII") << QString::fromUtf8("k\u00fcste") << false;
    QTest::newRow("capitals and digits") << "Berlin_2" << true;
}

void TestMapCommands::plainMapName() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainMapName(name), plain);
}

void TestMapCommands::markNextMap_data() {
    QTest::addColumn<QStringList>("maps");
    QTest::addColumn<QList<int>>("markedBefore");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QList<int>>("marked");
    const QStringList rotation{"wake", "el_alamein", "berlin", "midway"};
    // The status spelling El Alamein matches el_alamein in row 1, so the row after it, row 2, is
    // marked.
    QTest::newRow("status spelling") << rotation << QList<int>{} << "El Alamein" << QList<int>{2};
    QTest::newRow("old mark goes") << rotation << QList<int>{0, 3} << "wake" << QList<int>{1};
    // MIDWAY is the last row, so the mark wraps round to row 0.
    QTest::newRow("last entry wraps") << rotation << QList<int>{} << "MIDWAY" << QList<int>{0};
    // wake stands in rows 0 and 2, so both following rows, 1 and 3, are marked.
    QTest::newRow("map twice") << QStringList{"wake", "berlin", "wake", "midway"} << QList<int>{}
                               << "wake" << QList<int>{1, 3};
    // An unknown or empty running map removes marks left from before and sets none.
    QTest::newRow("unknown map clears") << rotation << QList<int>{2} << "atlantis" << QList<int>{};
    QTest::newRow("no map clears") << rotation << QList<int>{2} << "" << QList<int>{};
    QTest::newRow("one map marks itself")
        << QStringList{"wake"} << QList<int>{} << "wake" << QList<int>{0};
    QTest::newRow("empty list") << QStringList{} << QList<int>{} << "wake" << QList<int>{};
    // Only the first word of an entry is compared, so "wake conquest" counts as wake.
    QTest::newRow("first word only")
        << QStringList{"wake conquest", "berlin"} << QList<int>{} << "wake" << QList<int>{1};
}

void TestMapCommands::markNextMap() {
    QFETCH(QStringList, maps);
    QFETCH(QList<int>, markedBefore);
    QFETCH(QString, running);
    QFETCH(QList<int>, marked);
    MapListModel *m = modelOf(maps, this);
    for (int row : markedBefore)
        m->setNextMark(row, true);
    MarkNextMap(*m, running);
    QCOMPARE(markedRows(*m), marked);
    // Clearing afterwards must leave no row marked, whatever the row set.
    ClearNextMapMarks(*m);
    QCOMPARE(markedRows(*m), QList<int>{});
}

void TestMapCommands::selection_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("setNext");
    // In these rows change is false only where the entry is the running map, and setNext is false
    // only where the entry is already marked. An empty running map allows both.
    QTest::newRow("another map") << "berlin" << false << "El Alamein" << true << true;
    QTest::newRow("running map") << "el_alamein" << false << "El Alamein" << false << true;
    QTest::newRow("marked map") << "berlin" << true << "El Alamein" << true << false;
    QTest::newRow("marked and running") << "wake" << true << "WAKE" << false << false;
    QTest::newRow("nothing running yet") << "wake" << false << "" << true << true;
}

void TestMapCommands::selection() {
    QFETCH(QString, entry);
    QFETCH(bool, marked);
    QFETCH(QString, running);
    QFETCH(bool, change);
    QFETCH(bool, setNext);
    const ButtonRule rule = selectionRule(entry, marked, running);
    QCOMPARE(rule.change, change);
    QCOMPARE(rule.setNext, setNext);
}

void TestMapCommands::nextLevelReadBack_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("says"); // 1 the expected map, 0 another one, -1 nothing
    const QString nul(QChar(0));
    // A reply must end in the NUL character, as the cut-short row shows. The name must equal the
    // expected map up to letter case, and the status spelling with a blank is not taken as the
    // map.
    QTest::newRow("the map") << "omaha_beach" + nul << 1;
    QTest::newRow("the map, other spelling") << "Omaha Beach" + nul << -1;
    QTest::newRow("the map, other case") << "OMAHA_BEACH" + nul << 1;
    QTest::newRow("another map") << "wake" + nul << 0;
    // A number is read as a one-based row of the list. 3 is omaha_beach and 1 is berlin, while 9
    // lies past the four entries, so nothing can be said.
    QTest::newRow("its number") << "3" + nul << 1;
    QTest::newRow("another number") << "1" + nul << 0;
    QTest::newRow("number past the list") << "9" + nul << -1;
    QTest::newRow("error text")
        << "Error  (1): admin.setNextLevel\nError : Too few arguments, the min no of arguments "
           "is 1!\n" +
               nul
        << -1;
    QTest::newRow("cut short") << "omaha_beach" << -1;
    QTest::newRow("empty") << nul << -1;
}

void TestMapCommands::nextLevelReadBack() {
    QFETCH(QString, reply);
    QFETCH(int, says);
    const QStringList list{"berlin", "el_alamein", "omaha_beach", "wake"};
    const std::optional<bool> read = MapCommands::nextLevelIs(reply, "omaha_beach", list);
    QCOMPARE(read.has_value() ? int(*read) : -1, says);
}

QTEST_GUILESS_MAIN(TestMapCommands)
#include "tst_mapcommands.moc"
