/*
 * Collects the datagrams of one players reply, decides when the reply is complete and builds its
 * roster. add rejects datagrams from an older query, repeated parts, or, for unstamped datagrams,
 * identical texts. It caps storage at kMaxParts and counts the older-layout datagrams. ordered
 * sorts by part number, and stores and build read through it. clear also forgets the query number,
 * so the next reply may carry any query number.
 */
#include "playersreply.h"

#include <algorithm>
#include <limits>

using StatusText::Datagram;

PlayersReply::Added PlayersReply::add(Datagram datagram) {
    if (datagram.queryId) {
        const quint64 q = datagram.queryId->query;
        // A newer query number drops everything stored so far, so parts of two queries never mix.
        if (m_query && q < *m_query)
            return Added::Older;
        if (m_query && q > *m_query) {
            m_datagrams.clear();
            m_olderLayoutDatagrams = 0;
        }
        // Only stamped datagrams set m_query; unstamped ones leave it as it is.
        m_query = q;
        for (const Datagram &d : std::as_const(m_datagrams)) {
            if (d.queryId && d.queryId->part == datagram.queryId->part)
                return Added::Duplicate;
        }
    } else {
        // Without a stamp, only an identical text counts as a duplicate.
        for (const Datagram &d : std::as_const(m_datagrams)) {
            if (d.text == datagram.text)
                return Added::Duplicate;
        }
    }
    // The cap is checked after the duplicate test, so a repeat of a stored part reports Duplicate
    // even when the store is full.
    if (m_datagrams.size() >= StatusText::kMaxParts)
        return Added::Full;
    const bool older = std::any_of(datagram.pairs.cbegin(), datagram.pairs.cend(),
                                   [](const auto &pair) { return isOlderLayoutKey(pair.first); });
    // Counted once when stored, and reset together with the list in clear and on a newer query.
    m_olderLayoutDatagrams += older ? 1 : 0;
    m_datagrams.append(std::move(datagram));
    return Added::Stored;
}

void PlayersReply::clear() {
    m_query.reset();
    m_datagrams.clear();
    m_olderLayoutDatagrams = 0;
}

QList<const Datagram *> PlayersReply::ordered() const {
    QList<const Datagram *> out;
    out.reserve(m_datagrams.size());
    for (const Datagram &d : m_datagrams)
        out.append(&d);
    const auto part = [](const Datagram *d) {
        // Unstamped datagrams sort after every stamped one, and stable_sort keeps their arrival
        // order among themselves.
        return d->queryId ? d->queryId->part : std::numeric_limits<int>::max();
    };
    std::stable_sort(out.begin(), out.end(),
                     [&part](const Datagram *a, const Datagram *b) { return part(a) < part(b); });
    return out;
}

bool PlayersReply::olderLayout() const {
    return m_olderLayoutDatagrams > 0;
}

PlayerStores PlayersReply::stores() const {
    PlayerStores stores;
    for (const Datagram *d : ordered())
        storePlayersDatagram(stores, *d);
    return stores;
}

bool PlayersReply::hasPartsUpTo(const Datagram &last) const {
    if (!last.queryId)
        return true;
    // Parts are unique, so parts 1 to the last are all here when there are as many
    // stamped parts up to the last as its number.
    const int part = last.queryId->part;
    const auto upTo =
        std::count_if(m_datagrams.begin(), m_datagrams.end(),
                      [part](const Datagram &d) { return d.queryId && d.queryId->part <= part; });
    // Example: with last part 3, stored parts {1, 2, 3} give 3 == 3; {1, 3} give 2, and the reply
    // keeps waiting.
    return upTo == part;
}

bool PlayersReply::isEmptyServer() const {
    if (m_datagrams.isEmpty())
        return false;
    int lastPart = 0;
    for (const Datagram &d : m_datagrams) {
        for (const auto &pair : d.pairs) {
            // Empty keys come from empty fields, such as a trailing backslash; apart from those,
            // only queryid may appear.
            if (!pair.first.isEmpty() && pair.first != QLatin1String("queryid"))
                return false;
        }
        if (d.queryId)
            lastPart = std::max(lastPart, d.queryId->part);
    }
    const auto stamped = std::count_if(m_datagrams.begin(), m_datagrams.end(),
                                       [](const Datagram &d) { return d.queryId.has_value(); });
    // Needs at least one stamp and every part from 1 to the highest present. The count works only
    // because add never stores a part twice.
    return lastPart > 0 && stamped == lastPart;
}

bool PlayersReply::isComplete() const {
    if (isEmptyServer())
        return true;
    const bool older = olderLayout();
    for (const Datagram &d : m_datagrams) {
        // The first stored datagram that qualifies as the last one decides, whatever its part
        // number.
        const bool last = older ? d.value(u"player_0").has_value() : d.hasFinal;
        if (last)
            return hasPartsUpTo(d);
    }
    return false;
}

RosterBuild PlayersReply::build(int NumPlayers) const {
    if (olderLayout())
        return BuildRoster(CollectPlayerValues(stores()), NumPlayers);
    QList<std::pair<QString, QString>> pairs;
    for (const Datagram *d : ordered())
        pairs.append(d->pairs);
    return buildKeyedRoster(pairs, NumPlayers);
}
