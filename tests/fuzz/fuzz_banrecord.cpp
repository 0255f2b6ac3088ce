// Feeds arbitrary text to what the ban record's history takes from the command line: the
// --since date and the --profile and --player filters. The input is cut at its first
// NUL byte: the part before is the date, the part after the name. Checks that a date
// read is a valid time that reads back as itself, that the query text never depends on
// the filters' text (it goes in only as bound values, one per placeholder), and that
// the LIKE pattern keeps the name's characters literal.
#include "record/historyquery.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The pattern without its leading and trailing '%' and its escapes, or a null string
// when an escape or a wildcard stands where the pattern should hold only literals.
QString literalOf(const QString &pattern) {
    if (pattern.size() < 2 || !pattern.startsWith(u'%') || !pattern.endsWith(u'%'))
        return {};
    QString out = QStringLiteral("");
    for (qsizetype i = 1; i + 1 < pattern.size(); ++i) {
        QChar c = pattern.at(i);
        if (c == u'\\') {
            if (i + 2 >= pattern.size())
                return {};
            c = pattern.at(++i);
            if (c != u'%' && c != u'_' && c != u'\\')
                return {};
        } else if (c == u'%' || c == u'_') {
            return {};
        }
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\0');
    const QString dateText = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString name = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));

    const std::optional<QDateTime> since = History::parseSince(dateText);
    if (since) {
        if (!since->isValid())
            std::abort();
        const QString stored = History::storedTime(*since);
        if (History::fromStoredTime(stored) != *since)
            std::abort();
    }

    History::Filter filter;
    filter.since = since;
    filter.profile = name;
    filter.player = name;
    const History::Query query = History::build(filter);
    History::Filter plain = filter;
    plain.profile = QStringLiteral("x");
    plain.player = QStringLiteral("x");
    if (query.sql != History::build(plain).sql)
        std::abort();
    if (query.sql.count(u'?') != query.values.size())
        std::abort();
    if (literalOf(History::containsPattern(name)) != name)
        std::abort();
    return 0;
}
