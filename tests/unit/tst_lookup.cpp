/*
 * Unit tests for reading the console's player listing and pairing its lines with roster entries.
 * Data rows feed parseListPlayersLine one line at a time and parseAddressTable whole replies, and
 * MatchPlayerAddresses gets rosters built with named(). describe() flattens a roster so one
 * comparison checks every entry in order. Several rows put the line's own markers, line breaks or
 * control characters inside names to show that a name cannot move the split between id, name and
 * address.
 */
#include "status/listplayers.h"

#include <QTest>

namespace {

// Builds a player line as the console prints it. arg(id, 2) pads the id to width two, so 1 gives
// "Id: 1 - " and 12 gives "Id:12 - ". The two-string arg() fills %2 and %3 in one pass, so a name
// holding "%3" is not filled in again.
QString line(int id, const QString &name, const QString &address) {
    return QStringLiteral("Id:%1 - %2 is remote ip: %3").arg(id, 2).arg(name, address);
}

PlayerRecord named(const QString &name) {
    PlayerRecord p;
    p.Name = name;
    return p;
}

// "name|address|id" per roster entry.
QStringList describe(const Roster &roster) {
    QStringList out;
    for (const PlayerRecord &p : roster)
        out << QStringLiteral("%1|%2|%3").arg(p.Name, p.Address).arg(p.ConsoleId);
    return out;
}

} // namespace

class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void tables_data();
    void tables();
    void hostileNamesShiftNobody();
    void lineBreakInANameCannotPoseAsAnotherPlayer();
    void matching();
};

// Each row gives the text and, for valid lines, the id, name and address the parser must return.
// Invalid rows carry 0 and empty strings that lines() never reads.
void TestLookup::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");

    QTest::newRow("one-digit id") << line(1, "Alpha", "10.0.0.5:14567") << true << 1 << "Alpha"
                                  << "10.0.0.5:14567";
    QTest::newRow("two-digit id") << line(12, "Bravo Two", "10.0.0.6:14567") << true << 12
                                  << "Bravo Two"
                                  << "10.0.0.6:14567";
    QTest::newRow("three-digit id is read whole")
        << "Id:123 - Charlie is remote ip: 10.0.0.7:14567" << true << 123 << "Charlie"
        << "10.0.0.7:14567";
    QTest::newRow("key hash after the address")
        << line(3, "Delta", "10.0.0.8:14567") + " hash:0123456789abcdef0123456789abcdef" << true
        << 3 << "Delta"
        << "10.0.0.8:14567";
    QTest::newRow("blanks around the name are kept")
        << line(4, "  Zong ", "1.2.3.4:5") << true << 4 << "  Zong "
        << "1.2.3.4:5";
    QTest::newRow("empty name") << line(5, "", "1.2.3.4:5") << true << 5 << ""
                                << "1.2.3.4:5";
    // A line without the remote-ip marker still parses. The whole text after the dash becomes the
    // name, and the address is empty.
    QTest::newRow("bot") << "Id: 6 - Robo is an AI bot" << true << 6 << "Robo is an AI bot"
                         << "";
    QTest::newRow("name with Id:") << line(7, "Id: 9 - X", "1.1.1.1:1") << true << 7 << "Id: 9 - X"
                                   << "1.1.1.1:1";
    // The address is taken from after the last marker, so a name that holds the marker and a fake
    // address keeps both as name text.
    QTest::newRow("name with is remote ip:") << line(8, "X is remote ip: 6.6.6.6:1", "1.1.1.2:1")
                                             << true << 8 << "X is remote ip: 6.6.6.6:1"
                                             << "1.1.1.2:1";
    QTest::newRow("name with the old marker")
        << line(9, QString::fromUtf8("£¥¶ Evil £¥¶"), "1.1.1.3:1") << true << 9
        << QString::fromUtf8("£¥¶ Evil £¥¶") << "1.1.1.3:1";
    QTest::newRow("name with quotes and control characters")
        << line(10, "\"Q\"\t\r\x1b[31m", "1.1.1.4:1") << true << 10 << "\"Q\"\t\r\x1b[31m"
        << "1.1.1.4:1";
    QTest::newRow("name with hash:")
        << line(11, "a hash:b", "1.1.1.5:1") << true << 11 << "a hash:b"
        << "1.1.1.5:1";
    // Lines that lack the exact "Id:" prefix and a readable id of bounded size are refused. 99999
    // is already too large, and the prefix is case-sensitive.
    QTest::newRow("not a player line") << "Error  (1): game.listplayers" << false << 0 << ""
                                       << "";
    QTest::newRow("no id") << "Id: - Alpha is remote ip: 1.1.1.1:1" << false << 0 << ""
                           << "";
    QTest::newRow("id too large") << "Id:99999 - A is remote ip: 1.1.1.1:1" << false << 0 << ""
                                  << "";
    QTest::newRow("lower-case prefix") << "id: 1 - A is remote ip: 1.1.1.1:1" << false << 0 << ""
                                       << "";
}

void TestLookup::lines() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, address);

    const std::optional<AddressRecord> record = parseListPlayersLine(text);
    QCOMPARE(record.has_value(), valid);
    // Invalid rows stop here, so the single-field extractors are checked only on lines the parser
    // accepts.
    if (!record)
        return;
    QCOMPARE(record->ConsoleId, id);
    QCOMPARE(record->Name, name);
    QCOMPARE(record->Address, address);
    QCOMPARE(ExtractPlayerName(text), name);
    QCOMPARE(ExtractPlayerAddress(text), address);
}

// Replies end in a NUL character. entries counts the player lines read, and wellFormed says
// whether every non-blank line was a player line.
void TestLookup::tables_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("wellFormed");

    const QString nul(QChar(0));
    const QString al = line(1, "Al", "10.0.0.5:14567");
    QTest::newRow("one line") << al + "\n" + nul << 1 << true;
    // A line counts only once a line feed ends it. The last line before the NUL is dropped, but
    // the reply still counts as well formed.
    QTest::newRow("no line feed: the line is never read") << al + nul << 0 << true;
    QTest::newRow("no-output reply") << nul << 0 << true;
    QTest::newRow("two lines") << al + "\n" + line(2, "Bo", "10.0.0.6:1") + "\n" << 2 << true;
    QTest::newRow("blank lines are passed over") << "\n" + al + "\n\n" << 1 << true;
    QTest::newRow("error text") << "Error  (1): game.listplayers\nError : Unknown object or "
                                   "method!\n"
                                << 0 << false;
    // A stray line makes the reply not well formed, yet the player lines around it are still read.
    QTest::newRow("a stray line among player lines")
        << al + "\nsomething else\n" + line(2, "Bo", "10.0.0.6:1") + "\n"
        << 2 << false;
}

void TestLookup::tables() {
    QFETCH(QString, reply);
    QFETCH(int, entries);
    QFETCH(bool, wellFormed);
    const AddressTableReading reading = parseAddressTable(reply);
    QCOMPARE(reading.table.size(), entries);
    QCOMPARE(reading.wellFormed, wellFormed);
}

void TestLookup::hostileNamesShiftNobody() {
    const QStringList names{"Al",
                            "Id: 2 - Bo is remote ip: 6.6.6.6:6",
                            QString::fromUtf8("£¥¶£¥¶"),
                            "\"quoted\" name",
                            "tab\there",
                            "Bo"};
    QString reply;
    for (int i = 0; i < names.size(); ++i)
        reply += line(i + 1, names[i], QStringLiteral("10.0.0.%1:14567").arg(i + 1)) + "\n";
    reply += QChar(0);

    const AddressTableReading reading = parseAddressTable(reply);
    QVERIFY(reading.wellFormed);
    Roster roster;
    for (const QString &n : names)
        roster << named(n);
    MatchPlayerAddresses(roster, reading.table);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(roster[i].ConsoleId, i + 1);
        QCOMPARE(roster[i].Address, QStringLiteral("10.0.0.%1:14567").arg(i + 1));
    }
}

void TestLookup::lineBreakInANameCannotPoseAsAnotherPlayer() {
    // The name carries a line of its own that claims Bo's id with another address.
    const QString evil = "Evil\nId: 2 - Bo is remote ip: 6.6.6.6:6\nX";
    const QString reply =
        line(1, evil, "10.0.0.1:14567") + "\n" + line(2, "Bo", "10.0.0.2:14567") + "\n" + QChar(0);
    Roster roster{named(evil), named("Bo")};

    // The expected names go to the parser, and with them the line break inside Evil's name yields
    // no third entry.
    const AddressTableReading reading = parseAddressTable(reply, {evil, "Bo"});
    QVERIFY(reading.wellFormed);
    QCOMPARE(reading.table.size(), 2);
    MatchPlayerAddresses(roster, reading.table);
    QCOMPARE(describe(roster), (QStringList{evil + "|10.0.0.1:14567|1", "Bo|10.0.0.2:14567|2"}));
}

void TestLookup::matching() {
    const AddressTable table{{1, "10.0.0.5:14567", "Al"},
                             {2, "10.0.0.6:14567", "  Twin "},
                             {3, "10.0.0.7:14567", "Twin"},
                             {4, "10.0.0.8:14567", "case"}};
    Roster roster{named("Al"),   named("Twin"), named(" Twin"),
                  named("CASE"), named("   "),  named("Nobody")};
    // Entry 5 already holds an address and no line names it. The expected row shows it is left as
    // is.
    roster[5].Address = "kept";
    MatchPlayerAddresses(roster, table);
    QCOMPARE(describe(roster), (QStringList{
                                   "Al|10.0.0.5:14567|1",
                                   // The exact name claims its own line; blanks around a
                                   // name only count for a line no exact name took.
                                   "Twin|10.0.0.7:14567|3",
                                   " Twin|10.0.0.6:14567|2",
                                   // Letter case counts.
                                   "CASE||-1",
                                   // A name of blanks matches no line and gets no console id.
                                   "   ||-1",
                                   // An entry that has an address is left alone.
                                   "Nobody|kept|-1",
                               }));

    // Blanks around another player's name do not take that player's line, even when the
    // console printed no line of its own for the name with blanks.
    Roster pair{named(" Bob "), named("Bob"), named("Bob")};
    // Two equal names in the roster both take the one line that matches them exactly.
    MatchPlayerAddresses(pair, {{7, "10.0.0.7:14567", "Bob"}});
    QCOMPARE(describe(pair),
             (QStringList{" Bob ||-1", "Bob|10.0.0.7:14567|7", "Bob|10.0.0.7:14567|7"}));
}

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
