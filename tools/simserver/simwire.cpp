/*
 * Reads and writes the console's framing, in which 32-bit little-endian counts and lengths precede
 * raw bytes. Reader is an incremental state machine: feed accepts input in slices of any size,
 * resumes in the middle of an integer or a string, and reports how many bytes it used.
 * expectCredential sets it up to read one length-prefixed block, and expectPacket to read a count
 * followed by that many strings. commandsOf turns a packet's strings into command texts, and
 * encodeReply builds reply framing from NUL-terminated CP1252 texts.
 */
#include "simwire.h"

#include "util/cp1252.h"

#include <QtEndian>

namespace SimWire {

void Reader::expectCredential() {
    *this = Reader();
    m_packet = false;
    m_stage = Stage::Length;
}

void Reader::expectPacket() {
    *this = Reader();
    m_packet = true;
    m_stage = Stage::Count;
}

bool Reader::readInt(QByteArrayView data, qsizetype &pos, qint32 &value) {
    // Partial integer bytes stay in m_int between feed calls; for example, bytes 05 00 00 00 read
    // as 5.
    while (m_intFill < 4 && pos < data.size())
        m_int[m_intFill++] = data[pos++];
    if (m_intFill < 4)
        return false;
    m_intFill = 0;
    value = qFromLittleEndian<qint32>(m_int);
    return true;
}

Reader::Status Reader::beginString() {
    // An empty string is completed here because the Bytes stage waits for more input when none is
    // left, and it would never finish a string of length 0.
    if (m_remaining == 0) {
        m_strings.append(QByteArray());
        if (!m_packet || qsizetype(m_strings.size()) == m_count) {
            m_stage = Stage::Done;
            return Status::Done;
        }
        m_stage = Stage::Length;
        return Status::NeedMore;
    }
    m_current.reserve(m_remaining);
    m_stage = Stage::Bytes;
    return Status::NeedMore;
}

Reader::Status Reader::feed(QByteArrayView data, qsizetype &consumed) {
    qsizetype pos = 0;
    Status status = Status::NeedMore;
    // The loop runs until the reader is Done or Invalid or the input runs out. consumed lets the
    // caller keep any bytes past the end of this frame. Broken stays in effect until the next
    // expect call.
    while (status == Status::NeedMore) {
        switch (m_stage) {
        case Stage::Done:
            status = Status::Done;
            break;
        case Stage::Broken:
            status = Status::Invalid;
            break;
        case Stage::Count: {
            qint32 count = 0;
            if (!readInt(data, pos, count)) {
                consumed = pos;
                return Status::NeedMore;
            }
            if (count < 0 || count > kMaxStrings) {
                m_stage = Stage::Broken;
                break;
            }
            m_count = count;
            if (count == 0) {
                m_stage = Stage::Done;
                break;
            }
            m_stage = Stage::Length;
            break;
        }
        case Stage::Length: {
            qint32 length = 0;
            if (!readInt(data, pos, length)) {
                consumed = pos;
                return Status::NeedMore;
            }
            const qint32 cap = m_packet ? kMaxStringLength : kMaxCredential;
            // The running total covers every length in the frame, so many small strings still hit
            // kMaxPacket.
            m_total += length;
            if (length < 0 || length > cap || m_total > kMaxPacket) {
                m_stage = Stage::Broken;
                break;
            }
            m_remaining = length;
            status = beginString();
            break;
        }
        case Stage::Bytes: {
            if (pos == data.size()) {
                consumed = pos;
                return Status::NeedMore;
            }
            const qsizetype take = std::min<qsizetype>(m_remaining, data.size() - pos);
            m_current.append(data.sliced(pos, take));
            pos += take;
            m_remaining -= qint32(take);
            if (m_remaining > 0)
                break;
            m_strings.append(m_current);
            m_current.clear();
            // In credential mode, the first string ends the frame.
            if (!m_packet || qsizetype(m_strings.size()) == m_count) {
                m_stage = Stage::Done;
                status = Status::Done;
            } else {
                m_stage = Stage::Length;
            }
            break;
        }
        }
    }
    consumed = pos;
    return status;
}

QByteArray Reader::takeCredential() {
    // Yields an empty array when no string has been read.
    return m_strings.value(0);
}

QList<QByteArray> Reader::takeStrings() {
    return m_strings;
}

QString decodeCredential(QByteArrayView block, QByteArrayView key) {
    QByteArray bytes(block.data(), block.size());
    // One trailing NUL is dropped first. The XOR key then repeats, so with a 10-byte key byte 12
    // uses key[2]; an empty key leaves the bytes unchanged.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    if (!key.isEmpty()) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    }
    return Cp1252::decode(bytes);
}

namespace {

QByteArray commandText(QByteArray bytes) {
    // Cuts the text at its first NUL, then strips any trailing CR and LF.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    while (bytes.endsWith('\r') || bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

} // namespace

std::optional<QStringList> commandsOf(const QList<QByteArray> &strings) {
    // An empty packet yields an empty list rather than nullopt. Otherwise the first string must
    // read "ConsoleMessage 0", ignoring case, and the commands follow it.
    if (strings.isEmpty())
        return QStringList();
    if (commandText(strings.first()).compare("ConsoleMessage 0", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringList commands;
    for (qsizetype i = 1; i < strings.size(); ++i)
        commands.append(Cp1252::decode(commandText(strings[i])));
    return commands;
}

QByteArray encodeReply(const QStringList &texts) {
    QByteArray out;
    auto appendInt = [&out](qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    appendInt(qint32(texts.size()));
    for (const QString &text : texts) {
        const QByteArray bytes = Cp1252::encode(text);
        // Each length counts the trailing NUL, so "ok" is sent as length 3 followed by o, k and
        // NUL.
        appendInt(qint32(bytes.size() + 1));
        out.append(bytes);
        out.append('\0');
    }
    return out;
}

} // namespace SimWire
