#include "automsg/automsgfile.h"
#include "storage/recordformat.h"
#include "util/links.h"

#include <QTest>

namespace {

QStringList readAll(const QByteArray &bytes) {
    QStringList out;
    Record::Reader reader(bytes);
    while (const auto value = reader.next())
        out.append(*value);
    return out;
}

} // namespace

class TestRecord : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void writtenBytes();
    void reader_data();
    void reader();
    void wholeNumber_data();
    void wholeNumber();
    void autoMsgNewFile();
    void autoMsgRoundTrip();
    void autoMsgShortOrEdited_data();
    void autoMsgShortOrEdited();
};

void TestRecord::roundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Teamkilling";
    QTest::newRow("empty") << "";
    QTest::newRow("commas") << "one, two,three,";
    QTest::newRow("line breaks inside") << "Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n";
    QTest::newRow("bare LF and CR") << "a\nb\rc";
    QTest::newRow("leading and trailing blanks") << "   padded   ";
    QTest::newRow("tab") << "\tx";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("Windows-1252 letters")
        << QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xC5\xA0 \xC3\xBF \xE2\x80\x9C\xE2\x80\x9D");
    QTest::newRow("backslash and apostrophe") << "C:\\x 'y'";
}

void TestRecord::roundTrip() {
    QFETCH(QString, value);
    // Surrounded by other records, so a value that swallowed its neighbours shows.
    const QByteArray bytes =
        Record::text("before") + Record::text(value) + Record::number(7) + Record::text("after");
    QCOMPARE(readAll(bytes), QStringList({"before", value, "7", "after"}));
}

void TestRecord::writtenBytes() {
    QCOMPARE(Record::text("a,b"), QByteArray("\"a,b\"\r\n"));
    QCOMPARE(Record::text(""), QByteArray("\"\"\r\n"));
    QCOMPARE(Record::text(QString::fromUtf8("\xE2\x82\xAC\xC3\xA9")),
             QByteArray("\"\x80\xE9\"\r\n"));
    QCOMPARE(Record::text(QString::fromUtf8("\xE4\xB8\xAD")), QByteArray("\"?\"\r\n"));
    QCOMPARE(Record::number(0), QByteArray("0\r\n"));
    QCOMPARE(Record::number(-12), QByteArray("-12\r\n"));
}

void TestRecord::reader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    QTest::newRow("blanks only") << QByteArray("  \t ") << QStringList();
    QTest::newRow("leading blanks skipped")
        << QByteArray("   \"a\"\r\n\t\"b\"\r\n") << QStringList({"a", "b"});
    QTest::newRow("rest of line after closing quote skipped")
        << QByteArray("\"a\" junk, \"more\"\r\n\"b\"\r\n") << QStringList({"a", "b"});
    QTest::newRow("quote inside text ends it early")
        << QByteArray("\"say \"hi\" there\"\r\n\"next\"\r\n") << QStringList({"say ", "next"});
    QTest::newRow("unquoted up to comma")
        << QByteArray("1,2, 3 \r\n") << QStringList({"1", "2", "3"});
    QTest::newRow("unquoted trailing blanks dropped")
        << QByteArray(" 12  \r\nx") << QStringList({"12", "x"});
    QTest::newRow("LF line ends, no final break")
        << QByteArray("\"a\"\n5\n\"b\"") << QStringList({"a", "5", "b"});
    QTest::newRow("CR line ends") << QByteArray("\"a\"\r\"b\"\r") << QStringList({"a", "b"});
    QTest::newRow("missing closing quote runs to the end")
        << QByteArray("\"a\"\r\n\"open\r\nrest") << QStringList({"a", "open\r\nrest"});
    QTest::newRow("empty line is an empty record")
        << QByteArray("\"a\"\r\n\r\n\"b\"\r\n") << QStringList({"a", "", "b"});
    QTest::newRow("empty quoted") << QByteArray("\"\"\r\n\"\"\r\n") << QStringList({"", ""});
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("\"\x80\xE9\x9F\"\r\n")
        << QStringList({QString::fromUtf8("\xE2\x82\xAC\xC3\xA9\xC5\xB8")});
    QTest::newRow("NUL kept") << QByteArray("\"a\0b\"\r\n", 7)
                              << QStringList({QString("a") + QChar(0) + "b"});
}

void TestRecord::reader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    QCOMPARE(readAll(bytes), records);
}

void TestRecord::wholeNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "4711" << 0LL << 65535LL << true << 4711LL;
    QTest::newRow("leading zeros") << "007" << 0LL << 99LL << true << 7LL;
    QTest::newRow("blanks around") << " 10 " << 0LL << 99LL << true << 10LL;
    QTest::newRow("negative in range") << "-3" << -5LL << 5LL << true << -3LL;
    QTest::newRow("negative out of range") << "-1" << 0LL << 5LL << false << 0LL;
    QTest::newRow("above max") << "65536" << 0LL << 65535LL << false << 0LL;
    QTest::newRow("empty") << "" << 0LL << 9LL << false << 0LL;
    QTest::newRow("sign only") << "-" << -9LL << 9LL << false << 0LL;
    QTest::newRow("decimal point") << "1.5" << 0LL << 9LL << false << 0LL;
    QTest::newRow("letters") << "12abc" << 0LL << 99LL << false << 0LL;
    QTest::newRow("plus sign") << "+4" << 0LL << 9LL << false << 0LL;
    QTest::newRow("huge") << "123456789012345678901234567890" << 0LL << 99LL << false << 0LL;
}

void TestRecord::wholeNumber() {
    QFETCH(QString, text);
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    const auto result = Record::wholeNumber(text, min, max);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestRecord::autoMsgNewFile() {
    const QByteArray expected = "\"\"\r\n"
                                "\"***** Do Not Edit This File *****\"\r\n"
                                "\"*****    Use VARN Sentrel    *****\"\r\n"
                                "\"\"\r\n"
                                "\"Monitored by VARN Sentrel" +
                                (Links::isPlaceholder(Links::MakerWebAddress)
                                     ? QByteArray()
                                     : " - " + Links::MakerWebAddressText.toLatin1()) +
                                "\"\r\n";
    QCOMPARE(AutoMsgFile::encode(AutoMsgFile::defaultMessages()), expected);
    QCOMPARE(AutoMsgFile::decode(expected), std::optional(AutoMsgFile::defaultMessages()));
}

void TestRecord::autoMsgRoundTrip() {
    const QStringList messages = {"Welcome, soldier", "  blanks at both ends  ", "",
                                  QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                    "e")};
    QCOMPARE(AutoMsgFile::decode(AutoMsgFile::encode(messages)), std::optional(messages));
    QCOMPARE(AutoMsgFile::decode(AutoMsgFile::encode({})), std::optional(QStringList()));
}

void TestRecord::autoMsgShortOrEdited_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("empty file") << QByteArray() << false << QStringList();
    QTest::newRow("three header lines")
        << QByteArray("\"\"\r\n\"x\"\r\n\"y\"\r\n") << false << QStringList();
    QTest::newRow("edited header is ignored")
        << QByteArray("\"mine\"\r\n\"a,b\"\r\n\"\"\r\n\"z\"\r\n\"Hello\"\r\n") << true
        << QStringList({"Hello"});
    QTest::newRow("double quote in a message is not read back")
        << QByteArray("\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"say \"go\" now\"\r\n") << true
        << QStringList({"say "});
}

void TestRecord::autoMsgShortOrEdited() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QStringList, messages);
    const auto result = AutoMsgFile::decode(bytes);
    QCOMPARE(result.has_value(), readable);
    if (readable)
        QCOMPARE(*result, messages);
}

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
