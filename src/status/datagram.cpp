/*
 * Splits a status-query datagram, decoded from Windows-1252, into backslash fields and key/value
 * pairs, and picks out the queryid stamp and the "final" marker on the way. It also converts
 * status texts to 16-bit numbers. Pairs are taken two fields at a time from the first key
 * position, so a key is only ever read at a key position.
 */
#include "datagram.h"

#include "util/cp1252.h"

#include <cmath>

namespace StatusText {

// A linear scan, so with repeated keys the first pair wins, whereas queryId keeps the last stamp.
std::optional<QString> Datagram::value(QStringView key) const {
    for (const auto &[k, v] : pairs) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

Datagram parseDatagram(QByteArrayView bytes) {
    return parseDatagramText(Cp1252::decode(bytes));
}

Datagram parseDatagramText(const QString &text) {
    Datagram d;
    d.text = text;
    // fields keeps every piece, including the leading empty one: "\a\1" gives "", "a" and "1".
    d.fields = text.split(QLatin1Char('\\'));
    // Splitting an empty text still gives one empty field, so fieldCount is 1 and there are no
    // pairs.
    if (text.isEmpty())
        return d;
    // Example: "\a\1\b" has first = 1 and gives the pairs (a, 1) and (b, ""); the reserve below is
    // (4 - 1 + 1) / 2 = 2.
    const qsizetype first = text.startsWith(QLatin1Char('\\')) ? 1 : 0;
    d.pairs.reserve((d.fields.size() - first + 1) / 2);
    for (qsizetype i = first; i < d.fields.size(); i += 2) {
        const QString &key = d.fields[i];
        const QString value = i + 1 < d.fields.size() ? d.fields[i + 1] : QString();
        if (key == QLatin1String("queryid")) {
            // The last stamp counts; a garbled one leaves the datagram unstamped.
            d.queryId = parseQueryId(value);
        } else if (key == QLatin1String("final")) {
            d.hasFinal = true;
        }
        d.pairs.append({key, value});
    }
    return d;
}

namespace {

// Empty halves are rejected, so "5." and ".5" are no stamp.
bool allDigits(QStringView s) {
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<QueryId> parseQueryId(QStringView value) {
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QStringView q = value.left(dot);
    const QStringView n = value.mid(dot + 1);
    // Twenty digits can overflow 64 bits; a counter that large is not a real one.
    if (!allDigits(q) || !allDigits(n) || q.size() > 19 || n.size() > 3)
        return std::nullopt;
    // At most three digits here, so toInt cannot overflow; leading zeros are allowed, and "007" is
    // part 7.
    const int part = n.toInt();
    if (part < 1 || part > kMaxParts)
        return std::nullopt;
    return QueryId{q.toULongLong(), part};
}

std::optional<qint16> toInt16(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Digits, optionally a point and more digits; at least one digit in all.
    double whole = 0;
    int digits = 0;
    // isDigit also accepts non-ASCII digits, so the < 0x80 test keeps only 0 to 9.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 0x80; ++i, ++digits) {
        whole = whole * 10 + (t[i].unicode() - '0');
        // Stops long digit runs early; anything past a million is far outside the 16-bit range
        // anyway.
        if (whole > 1e6)
            return std::nullopt;
    }
    double fraction = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        double scale = 0.1;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 0x80; ++i, ++digits) {
            fraction += (t[i].unicode() - '0') * scale;
            scale /= 10;
        }
    }
    // Example: "-" and "." have no digit, and "12a" leaves i short of the end.
    if (digits == 0 || i != t.size())
        return std::nullopt;
    // nearbyint uses the current rounding mode, by default half to even: "2.5" gives 2 and "3.5"
    // gives 4. Rounding before the sign is applied gives the same result either way.
    double value = std::nearbyint(whole + fraction);
    if (negative)
        value = -value;
    // The check follows the negation, so "-32768" is accepted and "32768" is not.
    if (value < -32768 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

} // namespace StatusText
