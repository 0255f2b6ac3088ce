#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One datagram of the UDP status query, read as text: fields cut at every backslash,
// and the key/value pairs that follow the leading empty field. Keys are only ever looked
// for at key positions, so a value (a server or player name) that happens to read like
// a key is still a value.
namespace StatusText {

// The "\queryid\Q.n" stamp of a reply datagram: Q counts the queries the server has
// handled, n numbers the datagrams of one reply from 1.
struct QueryId {
    quint64 query = 0;
    int part = 0;
    friend bool operator==(const QueryId &, const QueryId &) = default;
};

// Reply parts beyond this are not stored: a real reply of 64 players fits in four.
inline constexpr int kMaxParts = 64;

struct Datagram {
    QString text;
    QStringList fields;
    QList<std::pair<QString, QString>> pairs;
    std::optional<QueryId> queryId;
    // The "final" key, which the last datagram of a reply of current servers carries.
    bool hasFinal = false;

    int fieldCount() const { return int(fields.size()); }
    // The value of the first pair with this key, if there is one.
    std::optional<QString> value(QStringView key) const;
};

// Bytes are Windows-1252. A datagram that does not begin with a backslash has its first
// field taken as a key. An odd field at the end is a key with an empty value.
Datagram parseDatagram(QByteArrayView bytes);
Datagram parseDatagramText(const QString &text);

// "Q.n" with Q and n decimal digits, n from 1 to kMaxParts; anything else is no stamp.
std::optional<QueryId> parseQueryId(QStringView value);

// Text to a 16-bit integer as the status values are converted: blanks around the number
// allowed, a decimal fraction rounded half to even, nothing else accepted (empty text,
// letters, exponents, thousands separators, out of range).
std::optional<qint16> toInt16(QStringView text);

} // namespace StatusText
