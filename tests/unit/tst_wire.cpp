/*
 * Unit tests for the console wire format. EncodeCommand, EncodeCommands and EncodeCredential build
 * outgoing packets, and ReplyDecoder turns an incoming byte stream into Reply objects. feed
 * consumes part of a view, reports how many bytes it used and returns NeedMore, Complete or
 * Invalid; after Complete, take hands over the reply. The decoder keeps partial state between
 * calls, so the tests feed streams cut at every offset and in fixed steps. They also check its
 * caps on string count, kept string length, skipped length and total reply bytes, and the limit
 * set through setKeepLimit.
 */
#include "console/wire.h"

#include <QTest>

using Wire::ReplyDecoder;

namespace {

// Gives the four-byte encoding of v as Wire::appendInt32 writes it; every count and length below
// is built with it.
QByteArray le(qint32 v) {
    QByteArray out;
    Wire::appendInt32(out, v);
    return out;
}

// Builds a reply as the decoder reads it: a string count, then each string as its length and raw
// bytes, with nothing added after.
QByteArray replyPacket(const QList<QByteArray> &strings) {
    QByteArray out = le(qint32(strings.size()));
    for (const QByteArray &s : strings)
        out += le(qint32(s.size())) + s;
    return out;
}

// Decodes a whole stream fed in pieces of `step` bytes; returns the replies and whether
// the stream ended invalid.
QList<Wire::Reply> decodeAll(const QByteArray &stream, qsizetype step, bool *invalid = nullptr,
                             bool *midReply = nullptr) {
    ReplyDecoder decoder;
    QList<Wire::Reply> out;
    bool bad = false;
    for (qsizetype at = 0; at < stream.size() && !bad; at += step) {
        QByteArrayView piece =
            QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at));
        // feed may stop before the end of the piece, for instance after a complete reply, so the
        // rest is fed again until the piece is used up.
        while (!piece.isEmpty()) {
            qsizetype used = 0;
            const auto status = decoder.feed(piece, used);
            piece = piece.sliced(used);
            // After Invalid the stream is out of step, so decoding stops and the remaining pieces
            // are dropped.
            if (status == ReplyDecoder::Status::Invalid) {
                bad = true;
                break;
            }
            if (status == ReplyDecoder::Status::Complete)
                out.append(decoder.take());
        }
    }
    if (invalid)
        *invalid = bad;
    // midReply tells whether the decoder still holds a partly read reply when the stream runs out.
    if (midReply)
        *midReply = decoder.midReply();
    return out;
}

} // namespace

class TestWire : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void commandPackets_data();
    void commandPackets();
    void terminators();
    void credential_data();
    void credential();
    void decodeSplitAtEveryOffset();
    void decodeCases_data();
    void decodeCases();
    void oversizeStringIsSkippedInStep();
    void absurdLengthsAreRejectedBeforeBuffering();
    void keepLimit_data();
    void keepLimit();
    void keepLimitChangesFromTheNextReply();
};

void TestWire::workedExample() {
    const QByteArray expected = QByteArray::fromHex(
        "0200000010000000436f6e736f6c654d65737361676520300f00000067616d652e6c6973746d6170730d00");
    // The 43 bytes follow the layout of commandPackets_data: 4 for the count, 4 + 16 for the
    // header string, 4 for the length, and 15 for the 13 characters of game.listmaps plus CR and
    // NUL.
    QCOMPARE(expected.size(), 43);
    QCOMPARE(Wire::EncodeCommand(QStringLiteral("game.listmaps")), expected);
}

void TestWire::commandPackets_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray head = QByteArray("ConsoleMessage 0");
    // The string count includes the "ConsoleMessage 0" header, so one command gives 2; an empty
    // command still carries CR and NUL, which makes 4 + 4 + 16 + 4 + 2 = 30 bytes.
    QTest::newRow("empty command is 30 bytes")
        << QStringList{""} << le(2) + le(16) + head + le(2) + QByteArray("\r\0", 2);
    // Only the last command ends in CR and NUL; earlier ones end in a NUL alone, and each length
    // counts its terminator.
    QTest::newRow("two commands") << QStringList{"a", "bc"}
                                  << le(3) + le(16) + head + le(2) + QByteArray("a\0", 2) + le(4) +
                                         QByteArray("bc\r\0", 4);
    QTest::newRow("ban list with empty last")
        << QStringList{"k", "b", ""}
        << le(4) + le(16) + head + le(2) + QByteArray("k\0", 2) + le(2) + QByteArray("b\0", 2) +
               le(2) + QByteArray("\r\0", 2);
    // Text is sent as Windows-1252, one byte each for ë and £, so the 20 characters plus CR and
    // NUL give a length of 22.
    QTest::newRow("windows-1252 text") << QStringList{QString::fromUtf8("game.sayall \"Zoë £5\"")}
                                       << le(2) + le(16) + head + le(22) +
                                              QByteArray("game.sayall \"Zo\xeb \xa3"
                                                         "5\"\r\0",
                                                         22);
}

void TestWire::commandPackets() {
    QFETCH(QStringList, commands);
    QFETCH(QByteArray, expected);
    const QByteArray packet = Wire::EncodeCommands(commands);
    QCOMPARE(packet.toHex(' '), expected.toHex(' '));
    if (commands.size() == 1 && commands[0].isEmpty())
        QCOMPARE(packet.size(), 30);
}

void TestWire::terminators() {
    const QStringList t = Wire::TerminateCommands({"a", "b"});
    QCOMPARE(t, (QStringList{QString("a") + QChar(0), QString("b\r") + QChar(0)}));
    // An empty list yields no commands rather than a lone terminator.
    QVERIFY(Wire::TerminateCommands({}).isEmpty());
}

void TestWire::credential_data() {
    QTest::addColumn<QString>("credential");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray key = QByteArray::fromHex("0102030405060708090a");
    // Each character is XORed with the key byte at its position: 'a' (0x61) ^ 0x01 and 'b' (0x62)
    // ^ 0x02 both give 0x60. The length 3 counts the trailing NUL, which is left unXORed.
    QTest::newRow("short") << "ab" << key << le(3) + QByteArray("\x60\x60", 2) + QByteArray(1, 0);
    QTest::newRow("empty holds only the NUL") << "" << key << le(1) + QByteArray(1, 0);
    // The eleventh byte wraps around to key byte 0.
    QByteArray eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(char('a' ^ key[i % 10]));
    QTest::newRow("key wraps") << "aaaaaaaaaaa" << key << le(12) + eleven + QByteArray(1, 0);
}

void TestWire::credential() {
    QFETCH(QString, credential);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QCOMPARE(Wire::EncodeCredential(credential, key).toHex(' '), expected.toHex(' '));
}

void TestWire::decodeSplitAtEveryOffset() {
    const QByteArray lines(
        "Id:  1 - Al is remote ip: 10.0.0.5:14567\nId:  2 - Bo is remote ip: 10.0.0.6:1\n");
    // Three replies back to back: one string holding two lines and a NUL, a reply with no strings,
    // and a reply with a NUL byte, a short text and an empty string, so the decoder meets zero
    // counts and zero lengths.
    const QByteArray stream = replyPacket({lines + '\0'}) + replyPacket({}) +
                              replyPacket({QByteArray(1, 0), QByteArray("30\0", 3), QByteArray()});
    // Feeding in every step size, from 1 byte up to the whole stream, checks that no split point
    // loses or duplicates data.
    for (qsizetype step = 1; step <= stream.size(); ++step) {
        bool invalid = true;
        bool mid = true;
        const auto replies = decodeAll(stream, step, &invalid, &mid);
        QVERIFY2(!invalid, qPrintable(QString("step %1").arg(step)));
        QVERIFY(!mid);
        QCOMPARE(replies.size(), 3);
        QCOMPARE(replies[0].strings, QList<QByteArray>{lines + '\0'});
        QCOMPARE(replies[1].strings.size(), 0);
        QCOMPARE(replies[2].strings,
                 (QList<QByteArray>{QByteArray(1, 0), QByteArray("30\0", 3), QByteArray()}));
    }
    // The same stream cut in two at every offset.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        ReplyDecoder decoder;
        int complete = 0;
        // cut runs from 0 to the full size, so an empty first piece and an empty second piece are
        // both covered.
        for (QByteArrayView piece :
             {QByteArrayView(stream).first(cut), QByteArrayView(stream).sliced(cut)}) {
            while (!piece.isEmpty()) {
                qsizetype used = 0;
                const auto status = decoder.feed(piece, used);
                QVERIFY(status != ReplyDecoder::Status::Invalid);
                piece = piece.sliced(used);
                if (status == ReplyDecoder::Status::Complete) {
                    decoder.take();
                    ++complete;
                }
            }
        }
        QCOMPARE(complete, 3);
    }
}

void TestWire::decodeCases_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("replies");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("midReply");
    // A reply whose only string is one NUL byte still completes as one reply.
    QTest::newRow("no-output reply") << replyPacket({QByteArray(1, 0)}) << 1 << false << false;
    // A count of zero completes a reply at once, with no strings to read.
    QTest::newRow("count zero") << le(0) << 1 << false << false;
    // A stream that ends inside a reply is not invalid; it leaves the decoder midReply and
    // produces no reply.
    QTest::newRow("cut off mid-string") << le(1) + le(10) + "abc" << 0 << false << true;
    QTest::newRow("cut off in the count") << QByteArray("\x01\x00", 2) << 0 << false << true;
    // A count is refused as soon as it is read if it is negative or above kMaxReplyStrings;
    // exactly kMaxReplyStrings zero-length strings, 4 bytes each, pass.
    QTest::newRow("count 0xFFFFFFFF") << le(-1) << 0 << true << false;
    QTest::newRow("count beyond the cap") << le(Wire::kMaxReplyStrings + 1) << 0 << true << false;
    QTest::newRow("count at the cap is fine")
        << le(Wire::kMaxReplyStrings) + QByteArray(4 * Wire::kMaxReplyStrings, 0) << 1 << false
        << false;
    // Lengths are checked as they are read: a negative length, 0x7fffffff and anything above the
    // skip cap are all Invalid.
    QTest::newRow("negative length") << le(1) + le(-5) << 0 << true << false;
    QTest::newRow("absurd length") << le(1) + le(0x7fffffff) << 0 << true << false;
    // Written out rather than taken from the decoder's constant, so that raising the cap shows.
    QTest::newRow("length just past 16 MiB")
        << le(1) + le(16 * 1024 * 1024 + 1) << 0 << true << false;
    QTest::newRow("zero-length string") << le(1) + le(0) << 1 << false << false;
    // The cap on a whole reply: 128 full strings and 128 bytes fill it exactly.
    const QByteArray full(Wire::kMaxKeptString, 'f');
    QList<QByteArray> atCap(128, full);
    // The last string takes what is left of kMaxReplyBytes after 128 strings of kMaxKeptString, so
    // the kept bytes total exactly the cap.
    atCap.append(QByteArray(Wire::kMaxReplyBytes - 128 * Wire::kMaxKeptString, 't'));
    QTest::newRow("reply bytes at the cap are fine") << replyPacket(atCap) << 1 << false << false;
    QList<QByteArray> overCap = atCap;
    overCap.last().append('!');
    QTest::newRow("reply one byte over the cap") << replyPacket(overCap) << 0 << true << false;
    // Count 200, then 128 full strings, then only the length of a 129th: the cap is checked
    // against the announced length, so Invalid comes before those bytes arrive.
    QTest::newRow("reply over the cap is refused before its bytes")
        << le(200) + (le(Wire::kMaxKeptString) + full).repeated(128) + le(Wire::kMaxKeptString) << 0
        << true << false;
    // A string over kMaxKeptString is skipped rather than kept, and its length does not count
    // toward kMaxReplyBytes, so the full string after it is still accepted.
    QTest::newRow("skipped strings do not count towards the cap")
        << replyPacket({QByteArray(Wire::kMaxReplyBytes + 1, 's'), full}) << 1 << false << false;
}

void TestWire::decodeCases() {
    QFETCH(QByteArray, stream);
    QFETCH(int, replies);
    QFETCH(bool, invalid);
    QFETCH(bool, midReply);
    bool bad = false;
    bool mid = false;
    // The whole stream goes in as one piece; midReply is compared only for streams that stay
    // valid.
    QCOMPARE(decodeAll(stream, stream.size(), &bad, &mid).size(), replies);
    QCOMPARE(bad, invalid);
    if (!invalid)
        QCOMPARE(mid, midReply);
}

void TestWire::oversizeStringIsSkippedInStep() {
    // One byte over kMaxKeptString is skipped, while exactly kMaxKeptString is kept.
    const QByteArray big(Wire::kMaxKeptString + 1, 'x');
    const QByteArray fits(Wire::kMaxKeptString, 'y');
    const QByteArray stream =
        replyPacket({"a", big, "b"}) + replyPacket({fits}) + replyPacket({"ok"});
    for (qsizetype step : {qsizetype(1000), qsizetype(4096), stream.size()}) {
        bool bad = true;
        const auto replies = decodeAll(stream, step, &bad);
        QVERIFY(!bad);
        QCOMPARE(replies.size(), 3);
        // firstSkipped is the index of the first skipped string, or -1 when none was skipped; the
        // skipped slot stays as an empty entry, so later strings keep their indexes.
        QCOMPARE(replies[0].firstSkipped, 1);
        QCOMPARE(replies[0].strings[0], QByteArray("a"));
        QVERIFY(replies[0].strings[1].isEmpty());
        QCOMPARE(replies[1].firstSkipped, -1);
        QCOMPARE(replies[1].strings[0], fits);
        QCOMPARE(replies[2].strings[0], QByteArray("ok"));
    }
}

void TestWire::absurdLengthsAreRejectedBeforeBuffering() {
    // A length just inside the skip cap is walked past without keeping its bytes.
    ReplyDecoder decoder;
    // The string is 16 MiB long, as the sixteen 1 MiB chunks below show: each chunk is fully used,
    // and only the last one completes the reply.
    const QByteArray head = le(1) + le(Wire::kMaxSkippedString);
    qsizetype used = 0;
    QCOMPARE(decoder.feed(head, used), ReplyDecoder::Status::NeedMore);
    const QByteArray chunk(1 << 20, 'z');
    for (int i = 0; i < 16; ++i) {
        const auto status = decoder.feed(chunk, used);
        QCOMPARE(used, chunk.size());
        QCOMPARE(status, i == 15 ? ReplyDecoder::Status::Complete : ReplyDecoder::Status::NeedMore);
    }
    const Wire::Reply reply = decoder.take();
    // oversize() flags the skip, and the string itself stays empty.
    QVERIFY(reply.oversize());
    QVERIFY(reply.strings[0].isEmpty());
}

void TestWire::keepLimit_data() {
    QTest::addColumn<qint32>("limit"); // 0: the decoder's own
    QTest::addColumn<qint32>("length");
    QTest::addColumn<bool>("kept");
    const qint32 cap = Wire::kMaxReplyBytes;
    QTest::newRow("usual limit, longest kept") << 0 << Wire::kMaxKeptString << true;
    QTest::newRow("usual limit, one byte more") << 0 << Wire::kMaxKeptString + 1 << false;
    // setKeepLimit lets a reply keep strings up to kMaxReplyBytes long; any larger limit is held
    // to that cap.
    QTest::newRow("listing as long as the reply cap") << cap << cap << true;
    QTest::newRow("listing one byte over the cap") << cap << cap + 1 << false;
    QTest::newRow("a limit past the cap is the cap") << qint32(0x7fffffff) << cap + 1 << false;
}

void TestWire::keepLimit() {
    QFETCH(qint32, limit);
    QFETCH(qint32, length);
    QFETCH(bool, kept);
    const QByteArray listing(length, 'b');
    const QByteArray stream = replyPacket({listing}) + replyPacket({"ok"});
    ReplyDecoder decoder;
    if (limit)
        decoder.setKeepLimit(limit);
    QList<Wire::Reply> replies;
    // The loop advances by used alone, so any bytes feed leaves unused are offered again at the
    // start of the next piece of at most 64 KiB.
    for (qsizetype at = 0; at < stream.size();) {
        qsizetype used = 0;
        const QByteArrayView piece =
            QByteArrayView(stream).sliced(at, std::min<qsizetype>(65536, stream.size() - at));
        const auto status = decoder.feed(piece, used);
        QVERIFY(status != ReplyDecoder::Status::Invalid);
        at += used;
        if (status == ReplyDecoder::Status::Complete)
            replies.append(decoder.take());
    }
    // Kept or read past, the stream stays in step.
    QCOMPARE(replies.size(), 2);
    // A string over the limit is read past rather than kept, and the next reply still decodes.
    QCOMPARE(replies[0].oversize(), !kept);
    QCOMPARE(replies[0].strings.value(0), kept ? listing : QByteArray());
    QCOMPARE(replies[1].strings, QList<QByteArray>{"ok"});
}

void TestWire::keepLimitChangesFromTheNextReply() {
    const QByteArray longer(Wire::kMaxKeptString + 1, 'x');
    const QByteArray stream = replyPacket({longer}) + replyPacket({longer});
    ReplyDecoder decoder;
    qsizetype used = 0;
    // The first 100 bytes start the first reply but cannot finish it.
    QCOMPARE(decoder.feed(QByteArrayView(stream).first(100), used), ReplyDecoder::Status::NeedMore);
    // Raised while the first reply is under way: that one keeps the usual limit.
    decoder.setKeepLimit(Wire::kMaxReplyBytes);
    QCOMPARE(decoder.feed(QByteArrayView(stream).sliced(100), used),
             ReplyDecoder::Status::Complete);
    // The first reply still used the usual limit and was skipped, while the second reply, begun
    // after the change, keeps its string.
    QVERIFY(decoder.take().oversize());
    const qsizetype second = replyPacket({longer}).size();
    QCOMPARE(decoder.feed(QByteArrayView(stream).last(second), used),
             ReplyDecoder::Status::Complete);
    QCOMPARE(decoder.take().strings, QList<QByteArray>{longer});
    // reset() goes back to the usual limit.
    decoder.reset();
    // After reset the same reply is skipped again.
    QCOMPARE(decoder.feed(QByteArrayView(stream).last(second), used),
             ReplyDecoder::Status::Complete);
    QVERIFY(decoder.take().oversize());
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
