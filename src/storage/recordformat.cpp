/*
 * Writes and reads the sequential-file records. text() and number() each build one record ending
 * in CR LF. Reader keeps one position into the file's bytes, so each next() call starts where the
 * previous one stopped. wholeNumber then checks a returned record's text as a bounded integer.
 */
#include "recordformat.h"

#include "util/cp1252.h"

namespace Record {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

QByteArray text(const QString &value) {
    QByteArray out;
    // The two quotes and the CR LF add four bytes to the encoded text.
    out.reserve(value.size() + 4);
    out += '"';
    out += Cp1252::encode(value);
    out += "\"\r\n";
    return out;
}

QByteArray number(qint64 value) {
    return QByteArray::number(value) + "\r\n";
}

void Reader::skipBlanks() {
    while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos]))
        ++m_pos;
}

// A CR, an LF or a CR LF counts as one line end; LF CR counts as two.
void Reader::skipLineEnd() {
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == '\r')
        ++m_pos;
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == '\n')
        ++m_pos;
}

bool Reader::atEnd() {
    // Skipping here also leaves m_pos on the record's first character for next().
    skipBlanks();
    return m_pos >= m_bytes.size();
}

std::optional<QString> Reader::next() {
    if (atEnd())
        return std::nullopt;

    if (m_bytes[m_pos] == '"') {
        const qsizetype start = m_pos + 1;
        qsizetype end = start;
        while (end < m_bytes.size() && m_bytes[end] != '"')
            ++end;
        // With no closing quote, end equals the data size, so the value runs to the end.
        const QString value = Cp1252::decode(m_bytes.sliced(start, end - start));
        // Whatever follows the closing quote on its line belongs to no record.
        m_pos = end < m_bytes.size() ? end + 1 : end;
        while (m_pos < m_bytes.size() && !isLineEnd(m_bytes[m_pos]))
            ++m_pos;
        skipLineEnd();
        return value;
    }

    const qsizetype start = m_pos;
    while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos]))
        ++m_pos;
    qsizetype end = m_pos;
    while (end > start && isBlank(m_bytes[end - 1]))
        --end;
    const QString value = Cp1252::decode(m_bytes.sliced(start, end - start));
    // The comma is consumed, so "1,2\r\n" yields "1" and then "2".
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == ',')
        ++m_pos;
    else
        skipLineEnd();
    return value;
}

std::optional<qint64> wholeNumber(const QString &text, qint64 min, qint64 max) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    const bool negative = trimmed.startsWith(u'-');
    if (negative)
        i = 1;
    // A lone "-" or an empty text has no digits and is rejected; a leading '+' fails the digit
    // test.
    if (i >= trimmed.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Anything past 18 digits is out of every range the files use.
        if (value > (qint64(1) << 58))
            return std::nullopt;
        // After the check value is at most 2^58 (about 2.88e18 once multiplied by 10), far below
        // the qint64 limit of about 9.22e18, so this cannot overflow.
        value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace Record
