/*
 * Unit tests for the Str text helpers and the Cp1252 codec. Field and FieldCount split text on a
 * separator with 1-based numbering, the Drop, Replace and Remove helpers trim or rewrite strings
 * with clamped counts, and LastPosition returns a 1-based position. MapDisplayName normalises map
 * names from status replies and map lists, and Cp1252 converts between QString and Windows-1252
 * bytes. fieldCount also checks Field against FieldCount, so the two agree on the number of
 * pieces.
 */
#include "util/cp1252.h"
#include "util/strutil.h"

#include <QTest>

class TestStrUtil : public QObject {
    Q_OBJECT
private slots:
    void field_data();
    void field();
    void fieldCount_data();
    void fieldCount();
    void dropAndReplace();
    void lastPosition_data();
    void lastPosition();
    void mapDisplayName_data();
    void mapDisplayName();
    void cp1252RoundTrip();
    void cp1252Unmappable();
};

void TestStrUtil::field_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // Field numbers pieces from 1, and a leading separator makes piece 1 empty: "\a\b" has the
    // pieces "", "a" and "b".
    QTest::newRow("leading separator gives empty first") << "\\a\\b"
                                                         << "\\" << 1 << "";
    QTest::newRow("second") << "\\a\\b"
                            << "\\" << 2 << "a";
    QTest::newRow("last") << "\\a\\b"
                          << "\\" << 3 << "b";
    QTest::newRow("past end") << "\\a\\b"
                              << "\\" << 4 << "";
    // An n of zero or below, or past the last piece, gives an empty string rather than an error.
    QTest::newRow("zero") << "a\\b"
                          << "\\" << 0 << "";
    QTest::newRow("negative") << "a\\b"
                              << "\\" << -3 << "";
    QTest::newRow("no separator, n 1") << "abc"
                                       << "\\" << 1 << "abc";
    QTest::newRow("no separator, n 2") << "abc"
                                       << "\\" << 2 << "";
    QTest::newRow("trailing separator ends in empty") << "a\\b\\"
                                                      << "\\" << 3 << "";
    // Adjacent separators enclose an empty piece.
    QTest::newRow("two in a row") << "a\\\\b"
                                  << "\\" << 2 << "";
    // The separator can be several characters long and is matched as a whole.
    QTest::newRow("multi-char marker")
        << QString::fromUtf8("\xC2\xA3\xC2\xA5\xC2\xB6 1 - Al \xC2\xA3\xC2\xA5\xC2\xB6 10.0.0.5:1")
        << QString::fromUtf8("\xC2\xA3\xC2\xA5\xC2\xB6") << 2 << " 1 - Al ";
    QTest::newRow("blank") << "1 el_alamein x"
                           << " " << 2 << "el_alamein";
    QTest::newRow("auto-message marker") << "Hello - [5]"
                                         << " - [" << 2 << "5]";
    QTest::newRow("empty text") << ""
                                << "\\" << 1 << "";
    // An empty separator splits nothing: the whole text is piece 1 and every later piece is empty.
    QTest::newRow("empty separator") << "abc"
                                     << "" << 1 << "abc";
    QTest::newRow("empty separator, n 2") << "abc"
                                          << "" << 2 << "";
}

void TestStrUtil::field() {
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(Str::Field(text, sep, n), expected);
}

void TestStrUtil::fieldCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // FieldCount is the number of separators plus one, so even empty text has one piece.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("none") << "abc" << 1;
    QTest::newRow("leading") << "\\a\\b" << 3;
    QTest::newRow("trailing counts an empty piece") << "\\a\\b\\" << 4;
    QTest::newRow("only separators") << "\\\\" << 3;
    // A legacy info reply: the empty field, then 14 pairs and the final key with its value.
    QTest::newRow("thirty") << QString("\\k").repeated(29) << 30;
}

void TestStrUtil::fieldCount() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(Str::FieldCount(text, QStringLiteral("\\")), expected);
    // Every piece FieldCount counts is one Field can fetch, and no more.
    QCOMPARE(Str::Field(text + "x", "\\", expected), Str::Field(text, "\\", expected) + "x");
}

void TestStrUtil::dropAndReplace() {
    QCOMPARE(Str::DropLeft("abcdef", 2), QString("cdef"));
    // A count beyond the length empties the string, and a negative count leaves it as it is.
    QCOMPARE(Str::DropLeft("ab", 5), QString());
    QCOMPARE(Str::DropLeft("ab", -1), QString("ab"));
    // DropRight counts characters, so dropping one removes a trailing NUL.
    QCOMPARE(Str::DropRight(QString("xyz") + QChar(0), 1), QString("xyz"));
    QCOMPARE(Str::DropRight("Default.cfg", 4), QString("Default"));
    QCOMPARE(Str::DropRight("abc", 9), QString());
    // ReplaceLeft swaps the first n characters for the new text; with n past the end, the whole
    // string becomes the new text.
    QCOMPARE(Str::ReplaceLeft("WARNING!! <PlayerName> go", 9, "KICKING!!"),
             QString("KICKING!! <PlayerName> go"));
    QCOMPARE(Str::ReplaceLeft("ab", 9, "X"), QString("X"));
    QCOMPARE(Str::RemoveAll("a\r\nb\r\n", "\r\n"), QString("ab"));
    // An empty search text removes nothing.
    QCOMPARE(Str::RemoveAll("abc", ""), QString("abc"));
    // Replacement before search text: the argument order callers rely on.
    QCOMPARE(Str::ReplaceAll("Id: 1 - Al is remote ip: x", "#", "Id:"),
             QString("# 1 - Al is remote ip: x"));
    // With an empty search text, the replacement "b" is never inserted.
    QCOMPARE(Str::ReplaceAll("aaa", "b", ""), QString("aaa"));
}

void TestStrUtil::lastPosition_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("expected");
    // Positions are 1-based: the last blank in "a b c" sits at index 3 and is reported as 4; 0
    // means not found, including for an empty search or empty text.
    QTest::newRow("last blank") << "a b c"
                                << " " << 4;
    QTest::newRow("first char") << "xab"
                                << "x" << 1;
    QTest::newRow("absent") << "abc"
                            << " " << 0;
    QTest::newRow("empty search") << "abc"
                                  << "" << 0;
    QTest::newRow("empty text") << ""
                                << " " << 0;
}

void TestStrUtil::lastPosition() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(int, expected);
    QCOMPARE(Str::LastPosition(text, search), expected);
}

void TestStrUtil::mapDisplayName_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("shown"); // the list form as shown and sent back
    // Each row gives the status-reply spelling and the map-list spelling of one map; in every row
    // both come out trimmed of blanks, tabs and line ends, with case kept.
    QTest::newRow("el alamein") << "el alamein"
                                << "el_alamein"
                                << "el_alamein";
    QTest::newRow("iwo jima") << "iwo jima"
                              << "iwo_jima"
                              << "iwo_jima";
    QTest::newRow("one word") << "wake"
                              << "wake"
                              << "wake";
    QTest::newRow("mixed case kept") << "Battle of Britain"
                                     << "Battle_of_Britain"
                                     << "Battle_of_Britain";
    QTest::newRow("surrounding blanks") << "  el alamein "
                                        << " el_alamein  "
                                        << "el_alamein";
    QTest::newRow("tab and line end") << "wake\t"
                                      << "wake\r\n"
                                      << "wake";
}

void TestStrUtil::mapDisplayName() {
    QFETCH(QString, status);
    QFETCH(QString, list);
    QFETCH(QString, shown);
    const QString shownStatus = Str::MapDisplayName(status);
    const QString shownList = Str::MapDisplayName(list);
    // The shown list form, with underscores turned to blanks, must equal the shown status form,
    // for example "el_alamein" against "el alamein".
    QCOMPARE(QString(shownList).replace('_', ' '), shownStatus);
    // The list form is sent back to the server, so it must stay the server's own name.
    QCOMPARE(shownList, shown);
}

void TestStrUtil::cp1252RoundTrip() {
    QByteArray all;
    // Every byte value, including those Windows-1252 leaves unassigned, must come back unchanged
    // after decode and then encode.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(Cp1252::encode(Cp1252::decode(all)), all);
    QCOMPARE(Cp1252::decode("\x80\x9f\xa3\xe9"), QString::fromUtf8("€Ÿ£é"));
    QCOMPARE(Cp1252::encode(QString::fromUtf8("£¥¶ €")), QByteArray("\xa3\xa5\xb6 \x80"));
}

void TestStrUtil::cp1252Unmappable() {
    // A character with no Windows-1252 byte becomes "?", and representable reports false for it.
    QCOMPARE(Cp1252::encode(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
    QVERIFY(!Cp1252::representable(QString::fromUtf8("\u4e2d")));
    QVERIFY(Cp1252::representable(QString::fromUtf8("Zoë €")));
}

QTEST_GUILESS_MAIN(TestStrUtil)
#include "tst_strutil.moc"
