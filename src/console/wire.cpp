/*
 * Builds the byte packets sent to the console and reads its replies back. Outgoing text is CP1252,
 * and every length is a little-endian 32-bit integer. ReplyDecoder is a state machine that can be
 * fed bytes in chunks of any size. It reads a string count, then a length and the bytes for each
 * string. A string longer than the keep limit is read past and stored empty, with firstSkipped
 * marking the first one. take hands out a finished reply and readies the decoder for the next one;
 * reset starts it over.
 */
#include "wire.h"

#include "util/cp1252.h"

#include <QtEndian>

#include <algorithm>

namespace Wire {

// The no-output reply is the terminator alone, a single NUL character.
bool IsNoOutputReply(const QString &reply) {
    return reply.size() == 1 && reply.at(0) == QChar(0);
}

void appendInt32(QByteArray &out, qint32 value) {
    char le[4];
    qToLittleEndian<qint32>(value, le);
    out.append(le, 4);
}

QByteArray MakeStringBlock(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 5);
    // The length counts the trailing NUL: "abc" gives 4, then a, b, c, NUL, 8 bytes in all, which
    // is what the reserve of size plus 5 allows for.
    appendInt32(out, qint32(bytes.size() + 1));
    out.append(bytes);
    out.append('\0');
    return out;
}

QByteArray EncodeCredential(const QString &credential, QByteArrayView key) {
    QByteArray bytes = Cp1252::encode(credential);
    if (!key.isEmpty()) {
        // The key index wraps at the key's length, capped at kKeyLength. An empty key leaves the
        // bytes unchanged.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ key[i % std::min<qsizetype>(key.size(), kKeyLength)]);
    }
    return MakeStringBlock(bytes);
}

QStringList TerminateCommands(const QStringList &commands) {
    QStringList out;
    out.reserve(commands.size());
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const bool last = i == commands.size() - 1;
        out.append(commands[i] + (last ? QStringLiteral("\r") + QChar(0) : QString(QChar(0))));
    }
    return out;
}

QByteArray EncodeCommands(const QStringList &commands) {
    const QStringList terminated = TerminateCommands(commands);
    QByteArray out;
    // The count includes the header block as one string: two commands announce 3.
    appendInt32(out, qint32(terminated.size() + 1));
    appendInt32(out, kHeaderLength);
    out.append(kHeader, kHeaderLength);
    for (const QString &command : terminated) {
        const QByteArray bytes = Cp1252::encode(command);
        // No NUL is added here, unlike MakeStringBlock, because TerminateCommands has already put
        // the terminator into the bytes.
        appendInt32(out, qint32(bytes.size()));
        out.append(bytes);
    }
    return out;
}

bool ReplyDecoder::readInt(QByteArrayView data, qsizetype &pos, qint32 &value) {
    // An integer split across two feeds is held in m_int until all four bytes arrive.
    while (m_intFill < 4 && pos < data.size())
        m_int[m_intFill++] = data[pos++];
    if (m_intFill < 4)
        return false;
    m_intFill = 0;
    value = qFromLittleEndian<qint32>(m_int);
    return true;
}

void ReplyDecoder::finishString() {
    if (!m_keep && m_reply.firstSkipped < 0)
        m_reply.firstSkipped = int(m_reply.strings.size());
    m_reply.strings.append(m_keep ? m_current : QByteArray());
    m_current = QByteArray();
    m_stage = m_reply.strings.size() == m_count ? Stage::Done : Stage::Length;
}

ReplyDecoder::Status ReplyDecoder::feed(QByteArrayView data, qsizetype &consumed) {
    qsizetype pos = 0;
    while (true) {
        switch (m_stage) {
        case Stage::Broken:
            consumed = pos;
            return Status::Invalid;
        case Stage::Done:
            consumed = pos;
            return Status::Complete;
        case Stage::Count: {
            qint32 count = 0;
            if (!readInt(data, pos, count)) {
                consumed = pos;
                return Status::NeedMore;
            }
            // A count out of range makes the decoder Broken, and every later feed returns Invalid
            // until reset.
            if (count < 0 || count > kMaxReplyStrings) {
                m_stage = Stage::Broken;
                break;
            }
            m_count = count;
            m_keptBytes = 0;
            // A limit from setKeepLimit applies from the next reply on, so the strings of one
            // reply are all judged by the same limit.
            m_keepLimit = m_nextKeepLimit;
            m_reply = Reply{};
            m_reply.announced = count;
            m_reply.strings.reserve(count);
            m_stage = count == 0 ? Stage::Done : Stage::Length;
            break;
        }
        case Stage::Length: {
            qint32 length = 0;
            if (!readInt(data, pos, length)) {
                consumed = pos;
                return Status::NeedMore;
            }
            if (length < 0 || length > kMaxSkippedString) {
                m_stage = Stage::Broken;
                break;
            }
            m_remaining = length;
            m_keep = length <= m_keepLimit;
            // Skipped strings are not held, so only the kept ones count towards the cap.
            if (m_keep && length > kMaxReplyBytes - m_keptBytes) {
                m_stage = Stage::Broken;
                break;
            }
            if (m_keep)
                m_keptBytes += length;
            if (m_keep)
                m_current.reserve(length);
            // An empty string must finish here: in the Bytes stage take would be 0, and it would
            // wait for data for ever.
            if (length == 0)
                finishString();
            else
                m_stage = Stage::Bytes;
            break;
        }
        case Stage::Bytes: {
            const qsizetype take = std::min<qsizetype>(m_remaining, data.size() - pos);
            // m_remaining is positive in this stage, so take is 0 only when this feed's data is
            // used up.
            if (take == 0) {
                consumed = pos;
                return Status::NeedMore;
            }
            if (m_keep)
                m_current.append(data.data() + pos, take);
            pos += take;
            m_remaining -= qint32(take);
            if (m_remaining == 0)
                finishString();
            break;
        }
        }
    }
}

Reply ReplyDecoder::take() {
    Reply out = std::move(m_reply);
    m_reply = Reply{};
    // The stage goes back to Count only after a finished reply, so the next feed begins a new
    // reply.
    if (m_stage == Stage::Done)
        m_stage = Stage::Count;
    return out;
}

Reply ReplyDecoder::inProgress() const {
    Reply out = m_reply;
    out.complete = false;
    return out;
}

void ReplyDecoder::setKeepLimit(qint32 limit) {
    // Clamping means -5 becomes 0, which keeps only empty strings, and no limit can go past
    // kMaxReplyBytes.
    m_nextKeepLimit = std::clamp<qint32>(limit, 0, kMaxReplyBytes);
}

void ReplyDecoder::reset() {
    m_stage = Stage::Count;
    m_intFill = 0;
    m_count = m_remaining = m_keptBytes = 0;
    // Both limits return to kMaxKeptString, which drops any limit set by setKeepLimit and not yet
    // used.
    m_keepLimit = m_nextKeepLimit = kMaxKeptString;
    m_keep = true;
    m_current = QByteArray();
    m_reply = Reply{};
}

} // namespace Wire
