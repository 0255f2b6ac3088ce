#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Bytes of the game server's remote console, both directions. Integers are 32-bit
// little-endian; text is Windows-1252, one byte per character.
namespace Wire {

inline constexpr int kKeyLength = 10;
inline constexpr char kHeader[] = "ConsoleMessage 0";
inline constexpr int kHeaderLength = 16;
inline constexpr quint8 kLoginAccepted = 0x01;

// Reply strings longer than this are skipped instead of kept, unless the reply is a
// listing read with a larger limit (ReplyDecoder::setKeepLimit).
inline constexpr qint32 kMaxKeptString = 32767;
// Beyond these a reply is not a reply but a broken or hostile stream.
inline constexpr qint32 kMaxReplyStrings = 4096;
inline constexpr qint32 kMaxSkippedString = 16 * 1024 * 1024;
// The bytes one reply may keep across all its strings, and the longest string a listing
// may keep. A banlist of thousands of addresses needs a few hundred KiB; without this
// bound kMaxReplyStrings strings of kMaxKeptString bytes would be held, over 130 MB.
inline constexpr qint32 kMaxReplyBytes = 4 * 1024 * 1024;

// The no-output reply: exactly one NUL, the server's answer to a command that prints
// nothing. An action counts as done only on it.
bool IsNoOutputReply(const QString &reply);

void appendInt32(QByteArray &out, qint32 value);

// Length n + 1, the n bytes, one 0x00.
QByteArray MakeStringBlock(QByteArrayView bytes);

// A credential XOR-ed byte by byte with key[i mod 10], framed by MakeStringBlock.
QByteArray EncodeCredential(const QString &credential, QByteArrayView key);

// The command texts as they go on the wire: every command but the last ends in 0x00,
// the last in 0x0D 0x00. An empty command is still sent (as just its terminator).
QStringList TerminateCommands(const QStringList &commands);

// One command packet for all the commands, header first.
QByteArray EncodeCommands(const QStringList &commands);
inline QByteArray EncodeCommand(const QString &command) {
    return EncodeCommands(QStringList{command});
}

// One decoded reply packet. Each string keeps its bytes as sent, trailing NUL included.
// A string longer than the decoder's keep limit is read past and left empty, and
// `oversize` set.
struct Reply {
    QList<QByteArray> strings;
    // Index of the first string that was too long to keep; -1 when none was.
    int firstSkipped = -1;
    // The count the server announced; strings may hold fewer when the reply was cut off.
    qint32 announced = 0;
    bool complete = true;

    bool oversize() const { return firstSkipped >= 0; }
};

// Reads reply packets from a byte stream fed in pieces of any size. Every announced
// count and length is checked before anything is buffered for it, so a lying server can
// neither make it allocate without bound nor read out of range.
class ReplyDecoder {
public:
    enum class Status { NeedMore, Complete, Invalid };

    // Consumes bytes from data until one reply is complete, the data runs out, or the
    // stream proves invalid; `consumed` tells how many bytes were used. After Complete,
    // take() hands over the reply and the decoder starts on the next one. After Invalid
    // the decoder stays invalid until reset().
    Status feed(QByteArrayView data, qsizetype &consumed);
    Reply take();
    // Back to the start of a reply, with the keep limit at kMaxKeptString.
    void reset();
    // The longest string kept in the replies that start from now on (a reply under way
    // keeps its limit); clamped to 0 .. kMaxReplyBytes. Longer strings are read past as
    // oversize. The cap on a whole reply's kept bytes holds whatever the limit.
    void setKeepLimit(qint32 limit);
    // True while part of a reply has been read.
    bool midReply() const { return m_stage != Stage::Count || m_intFill > 0; }
    // What has been read of the reply in progress: the strings finished so far.
    Reply inProgress() const;
    // True once the stream proved invalid; nothing read from it can be trusted.
    bool broken() const { return m_stage == Stage::Broken; }

private:
    enum class Stage { Count, Length, Bytes, Done, Broken };

    bool readInt(QByteArrayView data, qsizetype &pos, qint32 &value);
    void finishString();

    Stage m_stage = Stage::Count;
    char m_int[4] = {};
    int m_intFill = 0;
    qint32 m_count = 0;
    qint32 m_remaining = 0;
    qint32 m_keptBytes = 0;
    qint32 m_keepLimit = kMaxKeptString;
    qint32 m_nextKeepLimit = kMaxKeptString;
    bool m_keep = true;
    QByteArray m_current;
    Reply m_reply;
};

} // namespace Wire
