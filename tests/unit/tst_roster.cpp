/*
 * Tests turning status-query replies into a player roster for both reply layouts. In the older
 * layout each player's pairs end with a player index key and datagrams fill numbered stores; the
 * newer layout uses suffixed keys and a final marker. Text goes through parseDatagramText, and
 * captured files through parseDatagram. The result is either fed step by step through
 * storePlayersDatagram, CollectPlayerValues and BuildRoster, or given to PlayersReply, which
 * gathers parts by query id and part number before building. Rosters are compared as compact
 * strings from describe, together with AxisCount and allRead.
 */
#include "status/playersreply.h"
#include "status/roster.h"
#include "support/statusfixtures.h"

#include <QTest>

#include <algorithm>

using namespace StatusText;

using namespace StatusFixtures;

namespace {

// "name|kills|deaths|score|ping|team|consoleId" per player, for compact tables.
QStringList describe(const Roster &roster) {
    QStringList out;
    // Every expected row in these tests carries -1 as ConsoleId.
    for (const PlayerRecord &p : roster)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(p.Name)
                   .arg(p.Kills)
                   .arg(p.Deaths)
                   .arg(p.Score)
                   .arg(p.Ping)
                   .arg(p.Team)
                   .arg(p.ConsoleId);
    return out;
}

// Stores each datagram in the given order, ignoring whether storePlayersDatagram accepted it.
PlayerStores storeAll(const QStringList &datagrams) {
    PlayerStores stores;
    for (const QString &text : datagrams)
        storePlayersDatagram(stores, parseDatagramText(text));
    return stores;
}

// Runs the same datagrams through PlayersReply, so olderLayout can check that the gathering path
// agrees with the step-by-step path.
RosterBuild reply(const QStringList &datagrams, int numPlayers) {
    PlayersReply r;
    for (const QString &text : datagrams)
        r.add(parseDatagramText(text));
    return r.build(numPlayers);
}

} // namespace

class TestRoster : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void olderLayout_data();
    void olderLayout();
    void storeCapacity();
    void currentLayout_data();
    void currentLayout();
    void capturedReplyInAnyOrder_data();
    void capturedReplyInAnyOrder();
    void capturedEmptyAndTwoPartReplies();
    void emptyServerReply_data();
    void emptyServerReply();
    void mergeRules();
    void olderLayoutOutOfOrderWithStraddlingPlayer();
    void trimBlanksOnly();
};

void TestRoster::workedExample() {
    // Bob is player 1 with team 2, ping 50, score 3, deaths 1 and kills 4. Al is player 0 with
    // team 1, ping 60, score 5, deaths 2 and kills 7, as the describe strings below confirm.
    const QString datagram =
        older(1, 2, 50, 3, 1, 4, "Bob") + older(0, 1, 60, 5, 2, 7, "Al") + "\\queryid\\5.1";
    const PlayerStores stores = storeAll({datagram});
    // Store 1 holds 24 entries: key and value for six fields of two players, with the queryid pair
    // left out. The player_0 key and Al's name close the list, and reaching player_0 marks the
    // players complete.
    QCOMPARE(stores.lstMain[1].size(), 24);
    QCOMPARE(stores.lstMain[1].last(), QStringLiteral("Al"));
    QCOMPARE(stores.lstMain[1][22], QStringLiteral("player_0"));
    QVERIFY(stores.PlayersComplete);
    QCOMPARE(stores.DatagramCount, 1);

    // Values come out per player from player 0 upward, each as name, kills, deaths, score, ping
    // and team.
    const QStringList values = CollectPlayerValues(stores);
    QCOMPARE(values,
             (QStringList{"Al", "7", "2", "5", "60", "1", "Bob", "4", "1", "3", "50", "2"}));

    const RosterBuild build = BuildRoster(values, 2);
    QCOMPARE(describe(build.roster), (QStringList{"Al|7|2|5|60|1|-1", "Bob|4|1|3|50|2|-1"}));
    // AxisCount counts players on team 1, so only Al counts here.
    QCOMPARE(build.AxisCount, 1);
    QVERIFY(build.allRead);
}

void TestRoster::olderLayout_data() {
    QTest::addColumn<QStringList>("datagrams");
    QTest::addColumn<int>("numPlayers");
    QTest::addColumn<QStringList>("roster");
    QTest::addColumn<int>("axis");
    QTest::addColumn<bool>("allRead");

    const QString bob = older(1, 2, 50, 3, 1, 4, "Bob");
    const QString al = older(0, 1, 60, 5, 2, 7, "Al");
    const QStringList both{"Al|7|2|5|60|1|-1", "Bob|4|1|3|50|2|-1"};

    QTest::newRow("values split over two datagrams, second read first")
        << QStringList{bob, al} << 2 << both << 1 << true;
    // With fewer players in the values than announced, the extra roster entry is blank and zeroed,
    // and allRead is false.
    QTest::newRow("three players announced, values for two")
        << QStringList{bob + al} << 3
        << QStringList{"Al|7|2|5|60|1|-1", "Bob|4|1|3|50|2|-1", "|0|0|0|0|0|-1"} << 1 << false;
    QTest::newRow("no players") << QStringList{bob + al} << 0 << QStringList{} << 0 << true;
    // Bob's kills are replaced by "x", so reading stops there. Al, read first, is whole; Bob keeps
    // his name but every number reads 0, and allRead is false.
    QTest::newRow("a value that is not a number stops the reading")
        << QStringList{older(1, 2, 50, 3, 1, 4, "Bob").replace("kills_1\\4", "kills_1\\x") + al}
        << 2 << QStringList{"Al|7|2|5|60|1|-1", "Bob|0|0|0|0|0|-1"} << 1 << false;
    QTest::newRow("the query stamp is left out with its value")
        << QStringList{bob + "\\queryid\\9.1", al + "\\queryid\\9.2"} << 2 << both << 1 << true;
    QTest::newRow("nothing after player_0 is read")
        << QStringList{bob + al + "\\team_9\\1\\player_9\\Ghost"} << 2 << both << 1 << true;
    QTest::newRow("pairs with an empty key are dropped")
        << QStringList{bob + "\\\\" + al} << 2 << both << 1 << true;
    // A player named "player_0" is read as a name and becomes the third player, without cutting
    // the list short.
    QTest::newRow("a name that reads player_0 does not end the list")
        << QStringList{older(2, 2, 40, 1, 1, 1, "player_0") + bob + al} << 3
        << QStringList{"Al|7|2|5|60|1|-1", "Bob|4|1|3|50|2|-1", "player_0|1|1|1|40|2|-1"} << 1
        << true;
    // An empty name still takes its slot, keeping the others' values aligned; its team 1 raises
    // AxisCount to 2.
    QTest::newRow("an empty name keeps the others in step")
        << QStringList{older(2, 1, 40, 1, 1, 1, "") + bob + al} << 3
        << QStringList{"Al|7|2|5|60|1|-1", "Bob|4|1|3|50|2|-1", "|1|1|1|40|1|-1"} << 2 << true;
}

void TestRoster::olderLayout() {
    QFETCH(QStringList, datagrams);
    QFETCH(int, numPlayers);
    QFETCH(QStringList, roster);
    QFETCH(int, axis);
    QFETCH(bool, allRead);

    const RosterBuild build = BuildRoster(CollectPlayerValues(storeAll(datagrams)), numPlayers);
    QCOMPARE(describe(build.roster), roster);
    QCOMPARE(build.AxisCount, axis);
    QCOMPARE(build.allRead, allRead);
    // The whole path through the gathered reply gives the same.
    QCOMPARE(describe(reply(datagrams, numPlayers).roster), roster);
}

void TestRoster::storeCapacity() {
    QStringList datagrams;
    // Seven datagrams for players 7 down to 1, none of them holding player_0. There are six
    // stores, so the seventh datagram is refused and not counted.
    for (int i = 7; i >= 1; --i)
        datagrams << older(i, 2, i, i, i, i, QStringLiteral("P%1").arg(i));
    PlayerStores stores;
    for (int i = 0; i < 6; ++i)
        QVERIFY(storePlayersDatagram(stores, parseDatagramText(datagrams[i])));
    QCOMPARE(stores.DatagramCount, 6);
    // A seventh datagram finds no store; it is left out and does not count.
    QVERIFY(!storePlayersDatagram(stores, parseDatagramText(datagrams[6])));
    QCOMPARE(stores.DatagramCount, 6);
    // Stores 6 down to 1: the newest datagram's player first.
    const QStringList values = CollectPlayerValues(stores);
    // 36 values are six players times six fields. Collection walks the stores from 6 down to 1, so
    // P2, stored last, comes first, and P7, stored first, starts at index 30.
    QCOMPARE(values.size(), 36);
    QCOMPARE(values.first(), QStringLiteral("P2"));
    QCOMPARE(values[30], QStringLiteral("P7"));

    // After player_0, a datagram is counted but not stored.
    PlayerStores done = storeAll({older(0, 1, 1, 1, 1, 1, "Z")});
    QVERIFY(storePlayersDatagram(done, parseDatagramText(older(5, 1, 1, 1, 1, 1, "Late"))));
    QCOMPARE(done.DatagramCount, 2);
    QVERIFY(done.lstMain[2].isEmpty());
}

void TestRoster::currentLayout_data() {
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<int>("numPlayers");
    QTest::addColumn<QStringList>("roster");
    QTest::addColumn<int>("axis");
    QTest::addColumn<bool>("allRead");

    const QString tail =
        QStringLiteral("\\teamname_0\\axis\\teamname_1\\allied\\final\\\\queryid\\13.1");
    // keyed takes index, deaths, kills, ping, name, score and team, as the describe strings show:
    // Alpha has kills 7, deaths 3, score 9, ping 45 and team 1.
    const QString two = keyed(0, 3, 7, 45, "Alpha", 9, 1) + keyed(1, 0, 2, 60, "Bravo", 2, 2);

    QTest::newRow("two players") << two + tail << 2
                                 << QStringList{"Alpha|7|3|9|45|1|-1", "Bravo|2|0|2|60|2|-1"} << 1
                                 << true;
    // Slots at or past numPlayers are dropped even when the reply contains them.
    QTest::newRow("stale slots after the player count are not players")
        << two + keyed(2, 0, 0, 0, "Gone", 0, 1) + tail << 2
        << QStringList{"Alpha|7|3|9|45|1|-1", "Bravo|2|0|2|60|2|-1"} << 1 << true;
    QTest::newRow("fewer players in the reply than announced")
        << keyed(0, 3, 7, 45, "Alpha", 9, 1) + tail << 3 << QStringList{"Alpha|7|3|9|45|1|-1"} << 1
        << true;
    QTest::newRow("key hashes are ignored")
        << QString(two).replace("\\kills_1", "\\keyhash_1\\0123456789abcdef\\kills_1") + tail << 2
        << QStringList{"Alpha|7|3|9|45|1|-1", "Bravo|2|0|2|60|2|-1"} << 1 << true;
    // Unlike the older layout, a bad number here only zeroes that one field; the rest still read,
    // and allRead turns false.
    QTest::newRow("a value that is not a number reads as 0, the rest as given")
        << QString(two).replace("ping_0\\45", "ping_0\\fast") + tail << 2
        << QStringList{"Alpha|7|3|9|0|1|-1", "Bravo|2|0|2|60|2|-1"} << 1 << false;
    // Without a name key the whole player is dropped. Only Bravo, on team 2, remains, so AxisCount
    // is 0.
    QTest::newRow("a player without a name key is left out")
        << QString(two).replace("\\playername_0\\Alpha", "") + tail << 2
        << QStringList{"Bravo|2|0|2|60|2|-1"} << 0 << true;
    // Texts equal to key names, such as playername_1 or final, stay names because they sit in
    // value position.
    QTest::newRow("names that read like keys stay names")
        << keyed(0, 1, 1, 1, "playername_1", 1, 2) + keyed(1, 2, 2, 2, "final", 2, 1) + tail << 2
        << QStringList{"playername_1|1|1|1|1|2|-1", "final|2|2|2|2|1|-1"} << 1 << true;
    QTest::newRow("no players") << two + tail << 0 << QStringList{} << 0 << true;
    QTest::newRow("empty server") << tail << 0 << QStringList{} << 0 << true;
}

void TestRoster::currentLayout() {
    QFETCH(QString, datagram);
    QFETCH(int, numPlayers);
    QFETCH(QStringList, roster);
    QFETCH(int, axis);
    QFETCH(bool, allRead);

    PlayersReply r;
    // One datagram with the final marker and part 1 of its query is complete on its own, and it
    // isn't taken as the older layout.
    QCOMPARE(r.add(parseDatagramText(datagram)), PlayersReply::Added::Stored);
    QVERIFY(!r.olderLayout());
    QVERIFY(r.isComplete());
    const RosterBuild build = r.build(numPlayers);
    QCOMPARE(describe(build.roster), roster);
    QCOMPARE(build.AxisCount, axis);
    QCOMPARE(build.allRead, allRead);
}

void TestRoster::emptyServerReply_data() {
    QTest::addColumn<QStringList>("datagrams");
    QTest::addColumn<bool>("emptyServer");
    QTest::addColumn<bool>("complete");

    // An older server with nobody on it answers with its query id alone.
    QTest::newRow("query id alone") << QStringList{"\\queryid\\5.1"} << true << true;
    QTest::newRow("two bare parts")
        << QStringList{"\\queryid\\5.2", "\\queryid\\5.1"} << true << true;
    // Part 2 alone is incomplete without part 1. Team names without the final marker give neither
    // completion nor an empty server. With final the reply is complete, but as the newer layout it
    // is not an empty server.
    QTest::newRow("part 1 missing") << QStringList{"\\queryid\\5.2"} << false << false;
    QTest::newRow("no query id") << QStringList{""} << false << false;
    QTest::newRow("team names, no final")
        << QStringList{"\\teamname_0\\axis\\queryid\\5.1"} << false << false;
    QTest::newRow("current layout, nobody")
        << QStringList{"\\teamname_0\\axis\\final\\\\queryid\\5.1"} << false << true;
}

void TestRoster::emptyServerReply() {
    QFETCH(QStringList, datagrams);
    QFETCH(bool, emptyServer);
    QFETCH(bool, complete);
    PlayersReply r;
    for (const QString &text : datagrams)
        r.add(parseDatagramText(text));
    QCOMPARE(r.isEmptyServer(), emptyServer);
    QCOMPARE(r.isComplete(), complete);
    // However complete, each of these replies builds no players, even when three are announced.
    QVERIFY(r.build(3).roster.isEmpty());
}

void TestRoster::capturedReplyInAnyOrder_data() {
    QTest::addColumn<QList<int>>("order");
    // next_permutation, starting from the sorted order, yields all six orders of the three
    // captured parts.
    QList<int> order{1, 2, 3};
    do {
        QTest::addRow("%d %d %d", order[0], order[1], order[2]) << order;
    } while (std::next_permutation(order.begin(), order.end()));
}

void TestRoster::capturedReplyInAnyOrder() {
    QFETCH(QList<int>, order);
    PlayersReply r;
    for (int i = 0; i < order.size(); ++i) {
        // The reply stays incomplete until the last of the three parts arrives, whatever the
        // order.
        QVERIFY(!r.isComplete());
        r.add(parseDatagram(capture(QStringLiteral("status-1-datagram%1.bin").arg(order[i]))));
    }
    QVERIFY(r.isComplete());
    // A copy of a part changes nothing.
    QCOMPARE(r.add(parseDatagram(capture(QStringLiteral("status-1-datagram2.bin")))),
             PlayersReply::Added::Duplicate);

    // 17 players are announced and all are read. The captured names keep their non-ASCII letters
    // and leading blanks.
    const RosterBuild build = r.build(17);
    QCOMPARE(build.roster.size(), 17);
    QVERIFY(build.allRead);
    QCOMPARE(build.AxisCount, 9);
    QCOMPARE(describe({build.roster.first()}), QStringList{"FEDIYMAX|13|8|7|187|2|-1"});
    QCOMPARE(build.roster[2].Name, QStringLiteral("Åiôñ"));
    QCOMPARE(build.roster[12].Name, QStringLiteral("               Zong"));
    // Player 16's keys straddle parts 2 and 3.
    QCOMPARE(describe({build.roster[16]}), QStringList{"zDiogozCraftz|0|0|0|0|1|-1"});
    // Slot 17 is a player who left.
    for (const PlayerRecord &p : build.roster)
        QVERIFY(p.Name != QLatin1String("Taxman"));
}

void TestRoster::capturedEmptyAndTwoPartReplies() {
    PlayersReply empty;
    empty.add(parseDatagram(capture(QStringLiteral("status-2-datagram1.bin"))));
    QVERIFY(empty.isComplete());
    QVERIFY(empty.build(0).roster.isEmpty());

    PlayersReply two;
    // Part 2 arrives first, so the reply stays incomplete until part 1 is added.
    two.add(parseDatagram(capture(QStringLiteral("status-3-datagram2.bin"))));
    QVERIFY(!two.isComplete());
    two.add(parseDatagram(capture(QStringLiteral("status-3-datagram1.bin"))));
    QVERIFY(two.isComplete());
    const RosterBuild build = two.build(14);
    QCOMPARE(build.roster.size(), 14);
    QCOMPARE(build.AxisCount, 7);
    // Blanks around names are the players' own.
    QCOMPARE(build.roster[4].Name, QStringLiteral("TURPIN "));
    QCOMPARE(build.roster[13].Name, QStringLiteral("Bear Cat "));
    QCOMPARE(build.roster[10].Name, QStringLiteral("WaRRior:3"));
}

void TestRoster::mergeRules() {
    const QString p1 = keyed(0, 1, 1, 1, "A", 1, 1) + "\\queryid\\20.1";
    const QString p2 = keyed(1, 2, 2, 2, "B", 2, 2) + "\\final\\\\queryid\\20.2";

    PlayersReply r;
    // Part 2 of query 20 arrives first. A second copy is reported as Duplicate, and a datagram
    // from query 19 as Older, without being stored.
    QCOMPARE(r.add(parseDatagramText(p2)), PlayersReply::Added::Stored);
    QVERIFY(!r.isComplete()); // part 1 is missing
    QCOMPARE(r.add(parseDatagramText(p2)), PlayersReply::Added::Duplicate);
    // A datagram of an older query is not part of this reply.
    QCOMPARE(r.add(parseDatagramText(keyed(0, 9, 9, 9, "Old", 9, 1) + "\\queryid\\19.1")),
             PlayersReply::Added::Older);
    QCOMPARE(r.add(parseDatagramText(p1)), PlayersReply::Added::Stored);
    QVERIFY(r.isComplete());
    QCOMPARE(describe(r.build(2).roster), (QStringList{"A|1|1|1|1|1|-1", "B|2|2|2|2|2|-1"}));

    // A newer query's reply replaces what came before.
    QCOMPARE(r.add(parseDatagramText(keyed(0, 5, 5, 5, "New", 5, 1) + "\\queryid\\21.2")),
             PlayersReply::Added::Stored);
    QCOMPARE(r.size(), 1);
    QVERIFY(!r.isComplete());

    // Without stamps: the order of arrival, copies by their text.
    PlayersReply plain;
    // Without a queryid, an identical text counts as a duplicate, and only the final marker
    // completes the reply.
    QCOMPARE(plain.add(parseDatagramText(keyed(0, 1, 1, 1, "A", 1, 1))),
             PlayersReply::Added::Stored);
    QCOMPARE(plain.add(parseDatagramText(keyed(0, 1, 1, 1, "A", 1, 1))),
             PlayersReply::Added::Duplicate);
    QVERIFY(!plain.isComplete());
    plain.add(parseDatagramText(QStringLiteral("\\final\\")));
    QVERIFY(plain.isComplete());

    // A flood of parts is capped.
    PlayersReply flood;
    // kMaxParts distinct parts of query 3 are all stored. The next datagram is refused as Full,
    // even though it has no stamp.
    for (int part = 1; part <= kMaxParts; ++part)
        QCOMPARE(flood.add(parseDatagramText(QStringLiteral("\\queryid\\3.%1").arg(part))),
                 PlayersReply::Added::Stored);
    QCOMPARE(flood.add(parseDatagramText(QStringLiteral("\\x\\1"))), PlayersReply::Added::Full);
}

void TestRoster::olderLayoutOutOfOrderWithStraddlingPlayer() {
    // Bob's six pairs straddle the two datagrams.
    const QString whole = older(1, 2, 50, 3, 1, 4, "Bob") + older(0, 1, 60, 5, 2, 7, "Al");
    // Part 1 ends just before Bob's deaths key, splitting his pairs across the two parts. Part 2,
    // which carries player_0, arrives first.
    const qsizetype cut = whole.indexOf("\\deaths_1");
    const QString first = whole.left(cut) + "\\queryid\\40.1";
    const QString second = whole.mid(cut) + "\\queryid\\40.2";

    PlayersReply r;
    r.add(parseDatagramText(second));
    QVERIFY(!r.isComplete()); // player_0 is in, part 1 is not
    r.add(parseDatagramText(first));
    QVERIFY(r.isComplete());
    // The older layout is recognised from the gathered parts, and the split player reads as if
    // whole.
    QVERIFY(r.olderLayout());
    QCOMPARE(describe(r.build(2).roster), (QStringList{"Al|7|2|5|60|1|-1", "Bob|4|1|3|50|2|-1"}));
}

void TestRoster::trimBlanksOnly() {
    // Only spaces are stripped: a tab and a newline stay, and all-blank text gives an empty
    // QString.
    QCOMPARE(trimBlanks(QStringLiteral("  Zong  ")), QStringLiteral("Zong"));
    QCOMPARE(trimBlanks(QStringLiteral("\tZong\n")), QStringLiteral("\tZong\n"));
    QCOMPARE(trimBlanks(QStringLiteral("   ")), QString());
}

QTEST_GUILESS_MAIN(TestRoster)
#include "tst_roster.moc"
