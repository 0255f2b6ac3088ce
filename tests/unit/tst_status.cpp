/*
 * Unit tests for the status-text layer. parseDatagramText and parseDatagram split a
 * backslash-separated reply into a Datagram of positional key and value pairs, with a final flag
 * and the last queryid stamp. parseQueryId and toInt16 check single values. readInfoReply copies
 * the known keys of a Datagram into a ServerStatus and reports whether the reading is complete and
 * whether a value failed. Data-driven cases pair each X_data slot with X through QFETCH, and
 * capturedInfo replays recorded datagrams loaded with StatusFixtures::capture.
 */
#include "status/datagram.h"
#include "status/serverstatus.h"
#include "support/statusfixtures.h"

#include <QTest>

using namespace StatusText;
using StatusFixtures::capture;

namespace {

// An info reply of the older servers: fourteen pairs and a closing backslash, 30 fields.
QString olderInfo(const QString &hostName = QStringLiteral("Old Server")) {
    // Split on backslashes, this gives an empty leading field, 28 key and value fields, and an
    // empty field after the closing backslash, which makes the 30 that the infoReplies rows depend
    // on. hostName is spliced in as the hostname value, so the same layout can carry any name.
    return QStringLiteral("\\gamename\\bfield1942\\gamever\\v1.0\\location\\0\\hostname\\") +
           hostName +
           QStringLiteral("\\hostport\\14567\\mapname\\El Alamein\\gametype\\conquest"
                          "\\numplayers\\2\\maxplayers\\32\\gamemode\\openplaying\\password\\0"
                          "\\timelimit\\0\\fraglimit\\0\\teamplay\\1\\");
}

} // namespace

// QtTest runs each private slot as a test; a slot named X_data supplies the rows that X reads with
// QFETCH.
class TestStatus : public QObject {
    Q_OBJECT
private slots:
    void datagramFields_data();
    void datagramFields();
    void windows1252Text();
    void queryIds_data();
    void queryIds();
    void numbers_data();
    void numbers();
    void infoReplies_data();
    void infoReplies();
    void infoValuesKeepUntilOverwritten();
    void capturedInfo();
};

void TestStatus::datagramFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QStringList>("pairs"); // key, value, key, value...
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("queryId"); // "Q.n" or empty

    // Fields are the backslash-separated pieces, so a leading backslash adds an empty first piece:
    // "\a\1\b\2" is five fields, and even the empty datagram counts one.
    QTest::newRow("plain") << "\\a\\1\\b\\2" << 5 << QStringList{"a", "1", "b", "2"} << false << "";
    // The empty piece after final is its value, which keeps queryid in the key position; "12.3"
    // reads as query 12, part 3.
    QTest::newRow("final and stamp")
        << "\\x\\1\\final\\\\queryid\\12.3" << 7
        << QStringList{"x", "1", "final", "", "queryid", "12.3"} << true << "12.3";
    QTest::newRow("no leading backslash") << "a\\1" << 2 << QStringList{"a", "1"} << false << "";
    // A key left without a value at the end still forms a pair, with an empty value.
    QTest::newRow("odd key at the end")
        << "\\a\\1\\b" << 4 << QStringList{"a", "1", "b", ""} << false << "";
    QTest::newRow("empty value keeps pairs in step")
        << "\\unpure_mods\\\\version\\v1.61" << 5
        << QStringList{"unpure_mods", "", "version", "v1.61"} << false << "";
    // Keys and values are told apart only by position, so a value spelled final or queryid neither
    // sets hasFinal nor stamps the datagram.
    QTest::newRow("value that reads like a key")
        << "\\hostname\\final\\numplayers\\queryid" << 5
        << QStringList{"hostname", "final", "numplayers", "queryid"} << false << "";
    QTest::newRow("empty datagram") << "" << 1 << QStringList{} << false << "";
    // With two stamps the later one wins; no final key is present, so hasFinal stays false.
    QTest::newRow("last stamp counts")
        << "\\queryid\\1.1\\queryid\\2.2" << 5 << QStringList{"queryid", "1.1", "queryid", "2.2"}
        << false << "2.2";
}

void TestStatus::datagramFields() {
    QFETCH(QString, text);
    QFETCH(int, fields);
    QFETCH(QStringList, pairs);
    QFETCH(bool, final);
    QFETCH(QString, queryId);

    const Datagram d = parseDatagramText(text);
    QCOMPARE(d.fieldCount(), fields);
    QStringList flat;
    for (const auto &[k, v] : d.pairs)
        flat << k << v;
    QCOMPARE(flat, pairs);
    QCOMPARE(d.hasFinal, final);
    // An absent queryId becomes an empty string so it matches the rows' empty column; a present
    // one is rebuilt in the rows' Q.n form.
    QCOMPARE(d.queryId ? QStringLiteral("%1.%2").arg(d.queryId->query).arg(d.queryId->part)
                       : QString(),
             queryId);
}

void TestStatus::windows1252Text() {
    // The high bytes are read as Windows-1252, so 0x80 comes out as the euro sign; the value ends
    // at the next backslash.
    const Datagram d = parseDatagram(QByteArray("\\playername_0\\\xC5i\xF4\xF1 \x80\\x\\1"));
    QCOMPARE(d.pairs.first().second, QStringLiteral("Åiôñ €"));
}

void TestStatus::queryIds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qulonglong>("query");
    QTest::addColumn<int>("part");

    QTest::newRow("first part") << "12.1" << true << 12ull << 1;
    // Part must lie in 1..64 and the counter must fit 64 bits; "1142.10" checks that the whole
    // part is read as 10, not cut to its first digit.
    QTest::newRow("part ten is not part one") << "1142.10" << true << 1142ull << 10;
    QTest::newRow("largest part") << "7.64" << true << 7ull << 64;
    QTest::newRow("part zero") << "7.0" << false << 0ull << 0;
    QTest::newRow("part too large") << "7.65" << false << 0ull << 0;
    QTest::newRow("no part") << "12" << false << 0ull << 0;
    QTest::newRow("letters") << "a.1" << false << 0ull << 0;
    QTest::newRow("two dots") << "1.2.3" << false << 0ull << 0;
    // Any blank, missing part, extra dot or non-digit rejects the whole stamp rather than yielding
    // a partial value.
    QTest::newRow("blank") << "12. 1" << false << 0ull << 0;
    QTest::newRow("empty") << "" << false << 0ull << 0;
    QTest::newRow("counter beyond 64 bits") << "99999999999999999999.1" << false << 0ull << 0;
}

void TestStatus::queryIds() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qulonglong, query);
    QFETCH(int, part);
    const std::optional<QueryId> id = parseQueryId(text);
    QCOMPARE(id.has_value(), valid);
    if (id) {
        QCOMPARE(id->query, query);
        QCOMPARE(id->part, part);
    }
}

void TestStatus::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << "12" << true << 12;
    QTest::newRow("blanks around") << "  12 " << true << 12;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("plus sign") << "+5" << true << 5;
    // Fractions round half to even: 12.5 goes down to 12, 13.5 up to 14, 12.6 up to 13, and ".4"
    // to 0.
    QTest::newRow("rounds up") << "12.6" << true << 13;
    QTest::newRow("half to even, down") << "12.5" << true << 12;
    QTest::newRow("half to even, up") << "13.5" << true << 14;
    QTest::newRow("point only fraction") << ".4" << true << 0;
    QTest::newRow("trailing point") << "5." << true << 5;
    // The result must fit qint16, -32768 to 32767; 32768 and longer digit runs fail instead of
    // wrapping.
    QTest::newRow("largest") << "32767" << true << 32767;
    QTest::newRow("smallest") << "-32768" << true << -32768;
    QTest::newRow("too large") << "32768" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << "   " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    // Only outer blanks are trimmed; trailing letters, an inner blank, an exponent, a thousands
    // separator, non-ASCII digits or a bare sign reject the text.
    QTest::newRow("number then letters") << "12abc" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("exponent") << "1e3" << false << 0;
    QTest::newRow("thousands separator") << "1,000" << false << 0;
    QTest::newRow("other script's digits") << QString::fromUtf8("\u0663") << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
}

void TestStatus::numbers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<qint16> n = StatusText::toInt16(text);
    QCOMPARE(n.has_value(), valid);
    if (n)
        QCOMPARE(int(*n), value);
}

void TestStatus::infoReplies_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("valueError");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("mapName");
    QTest::addColumn<int>("numPlayers");
    QTest::addColumn<int>("maxPlayers");

    // 24 pairs ending in final and queryid split into 49 fields with the leading empty piece;
    // unpure_mods carries an empty value.
    const QString current = QStringLiteral(
        "\\averageFPS\\0\\content_check\\0\\dedicated\\1\\gameId\\bf1942\\gamemode\\openplaying"
        "\\gametype\\conquest\\hostname\\My Server\\hostport\\14567\\mapId\\BF1942\\mapname"
        "\\iwo jima\\maxplayers\\32\\numplayers\\2\\password\\0\\reservedslots\\0\\roundTime"
        "\\1800\\roundTimeRemain\\1200\\status\\4\\sv_punkbuster\\0\\tickets1\\300\\tickets2"
        "\\280\\unpure_mods\\\\version\\v1.61\\final\\\\queryid\\12.1");

    // The rows show completeness: exactly 30 fields without final counts as complete, while 29
    // fields (closing backslash chopped) or 31 do not, though the values are read either way.
    QTest::newRow("older layout, 30 fields") << olderInfo() << true << false << "Old Server"
                                             << "El Alamein" << 2 << 32;
    QTest::newRow("29 fields") << olderInfo().chopped(1) << false << false << "Old Server"
                               << "El Alamein" << 2 << 32;
    QTest::newRow("31 fields") << olderInfo() + "\\" << false << false << "Old Server"
                               << "El Alamein" << 2 << 32;
    QTest::newRow("current layout, 49 fields, final") << current << true << false << "My Server"
                                                      << "iwo jima" << 2 << 32;
    // One more pair in front gives 51 fields; the reply is still complete because final is
    // present.
    QTest::newRow("current layout with active_mods, 51 fields")
        << "\\active_mods\\," + current << true << false << "My Server"
        << "iwo jima" << 2 << 32;
    // Replacing "\final\\" by "\" drops the final pair and leaves 47 fields, so the reading is not
    // complete.
    QTest::newRow("current layout without final")
        << QString(current).replace("\\final\\\\", "\\") << false << false << "My Server"
        << "iwo jima" << 2 << 32;
    // Blanks around a number are accepted, as toInt16 allows; mapname is absent, so MapName stays
    // empty.
    QTest::newRow("blanks around the player count")
        << "\\hostname\\H\\maxplayers\\ 32 \\numplayers\\ 12 \\final\\" << true << false << "H"
        << "" << 12 << 32;
    // numplayers fails and sets valueError, and the mapname after it is never applied, yet
    // hostname and maxplayers read earlier stay and final still marks the reading complete.
    QTest::newRow("letters stop the reading; earlier values stay")
        << "\\hostname\\H\\maxplayers\\32\\numplayers\\twelve\\mapname\\wake\\final\\" << true
        << true << "H"
        << "" << 0 << 32;
    // A count that parses but is refused also sets valueError and leaves NumPlayers at 0; 300 fits
    // qint16, so that limit comes from readInfoReply itself.
    QTest::newRow("negative player count")
        << "\\hostname\\H\\numplayers\\-1\\final\\" << true << true << "H"
        << "" << 0 << 0;
    QTest::newRow("player count beyond any server")
        << "\\numplayers\\300\\final\\" << true << true << ""
        << "" << 0 << 0;
    QTest::newRow("key given twice: the later value")
        << "\\hostname\\A\\hostname\\B\\final\\" << true << false << "B"
        << "" << 0 << 0;
    // Keys are taken by position: hostname gets the text numplayers, mapname gets maxplayers, and
    // the second numplayers sets 4.
    QTest::newRow("server name that reads like keys")
        << "\\hostname\\numplayers\\mapname\\maxplayers\\numplayers\\4\\final\\" << true << false
        << "numplayers"
        << "maxplayers" << 4 << 0;
    QTest::newRow("keys are case-sensitive")
        << "\\HostName\\X\\NUMPLAYERS\\9\\final\\" << true << false << ""
        << "" << 0 << 0;
}

void TestStatus::infoReplies() {
    QFETCH(QString, text);
    QFETCH(bool, complete);
    QFETCH(bool, valueError);
    QFETCH(QString, hostName);
    QFETCH(QString, mapName);
    QFETCH(int, numPlayers);
    QFETCH(int, maxPlayers);

    ServerStatus status;
    const InfoReading reading = readInfoReply(status, parseDatagramText(text));
    QCOMPARE(reading.complete, complete);
    QCOMPARE(reading.valueError, valueError);
    // The fresh ServerStatus starts with empty names and zero counts, which the rows expect
    // wherever a key is absent or its value failed.
    QCOMPARE(status.HostName, hostName);
    QCOMPARE(status.MapName, mapName);
    QCOMPARE(int(status.NumPlayers), numPlayers);
    QCOMPARE(int(status.MaxPlayers), maxPlayers);
}

void TestStatus::infoValuesKeepUntilOverwritten() {
    // The reply carries only numplayers, so the other three values set here must survive the
    // reading unchanged.
    ServerStatus status{QStringLiteral("Kept"), QStringLiteral("wake"), 5, 16};
    readInfoReply(status, parseDatagramText(QStringLiteral("\\numplayers\\7\\final\\")));
    QCOMPARE(status, (ServerStatus{QStringLiteral("Kept"), QStringLiteral("wake"), 7, 16}));
}

void TestStatus::capturedInfo() {
    // A \status\ reply's first datagram carries the info section but not "final".
    ServerStatus first;
    // The values are filled in even though this reading is not complete.
    const InfoReading one = readInfoReply(first, parseDatagram(capture("status-1-datagram1.bin")));
    QVERIFY(!one.complete);
    QCOMPARE(first, (ServerStatus{QStringLiteral("SiMPLE | BF1942 [USA]"), QStringLiteral("berlin"),
                                  17, 36}));

    ServerStatus empty;
    const InfoReading two = readInfoReply(empty, parseDatagram(capture("status-2-datagram1.bin")));
    QVERIFY(two.complete);
    QVERIFY(!two.valueError);
    QCOMPARE(empty, (ServerStatus{QStringLiteral("HKHP CTF Guadal Canal CD&ORIGIN"),
                                  QStringLiteral("guadalcanal"), 0, 50}));

    // active_mods twice (info and rules sections) does not disturb the values.
    ServerStatus third;
    // Only the values are compared here; the reading's flags are not checked.
    readInfoReply(third, parseDatagram(capture("status-3-datagram1.bin")));
    QCOMPARE(third, (ServerStatus{QStringLiteral("SiMPLE | RtR+SW [FRA]"),
                                  QStringLiteral("telemark"), 14, 36}));
}

// Builds main() around a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStatus)
#include "tst_status.moc"
