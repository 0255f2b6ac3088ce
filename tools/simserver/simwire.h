#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The practice server's side of the remote console bytes: reading credential blocks and
// command packets from clients, writing reply packets. Written apart from the client's
// codec on purpose, so that a misreading shared by both cannot hide itself in tests.
namespace SimWire {

// Beyond these a client is broken or hostile and the connection is closed.
inline constexpr qint32 kMaxCredential = 256;
inline constexpr qint32 kMaxStrings = 256;
inline constexpr qint32 kMaxStringLength = 64 * 1024;
inline constexpr qint64 kMaxPacket = 1024 * 1024;

// Reads one credential block (a 32-bit little-endian length L and L bytes) or one
// string-list packet (a count, then per string a length and its bytes) from bytes fed
// in pieces of any size. Counts and lengths are checked before anything is buffered.
class Reader {
public:
    enum class Status { NeedMore, Done, Invalid };

    void expectCredential();
    void expectPacket();
    // Consumes bytes until the item is complete, the data runs out or the stream proves
    // invalid; consumed tells how many bytes were used. After Done, take the item and
    // say what comes next.
    Status feed(QByteArrayView data, qsizetype &consumed);
    QByteArray takeCredential();
    QList<QByteArray> takeStrings();

private:
    enum class Stage { Count, Length, Bytes, Done, Broken };

    bool readInt(QByteArrayView data, qsizetype &pos, qint32 &value);
    Status beginString();

    bool m_packet = false;
    Stage m_stage = Stage::Length;
    char m_int[4] = {};
    int m_intFill = 0;
    qint32 m_count = 0;
    qint32 m_remaining = 0;
    qint64 m_total = 0;
    QByteArray m_current;
    QList<QByteArray> m_strings;
};

// The credential's text: the bytes before the closing NUL, each XOR-ed with
// key[i mod 10], read as Windows-1252.
QString decodeCredential(QByteArrayView block, QByteArrayView key);

// The commands of a packet whose first string is "ConsoleMessage 0" (with or without a
// NUL). Each command ends at its first NUL; a CR or LF before that is dropped. Nothing
// when the first string is anything else.
std::optional<QStringList> commandsOf(const QList<QByteArray> &strings);

// One reply packet: the count, then per text its length and its Windows-1252 bytes
// followed by one NUL (which the length counts).
QByteArray encodeReply(const QStringList &texts);

} // namespace SimWire
