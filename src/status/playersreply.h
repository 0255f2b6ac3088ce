#pragma once

#include "status/datagram.h"
#include "status/roster.h"

#include <QList>

#include <optional>

// The datagrams of one players reply, gathered as they arrive. Datagrams may come out of
// order, twice, or belong to an older query; their "\queryid\Q.n" stamp sorts that out:
// the highest query number seen wins, the part number gives the order, and a part seen
// before is a duplicate. Datagrams without a stamp keep their order of arrival.
class PlayersReply {
public:
    enum class Added { Stored, Duplicate, Older, Full };

    Added add(StatusText::Datagram datagram);
    void clear();
    bool isEmpty() const { return m_datagrams.isEmpty(); }
    qsizetype size() const { return m_datagrams.size(); }

    // The older layout has "player_N" keys; everything else is read in the current one.
    bool olderLayout() const;
    // The datagram that ends the player list is here - "player_0" in the older layout,
    // "final" in the current one - and so is every part before it; or the reply is that
    // of an empty server.
    bool isComplete() const;
    // Every part of the reply is here and none carries anything but its query id: an
    // older server's answer when nobody plays, which has neither players nor "final".
    bool isEmptyServer() const;
    // The roster this reply gives for the player count of the info reply.
    RosterBuild build(int NumPlayers) const;

    // The datagrams in reply order.
    QList<const StatusText::Datagram *> ordered() const;
    // The stores as the older layout fills them from the datagrams in reply order.
    PlayerStores stores() const;

private:
    // Every stamped part before this one is here (true for an unstamped one).
    bool hasPartsUpTo(const StatusText::Datagram &last) const;

    std::optional<quint64> m_query;
    QList<StatusText::Datagram> m_datagrams;
    // How many of them carry a key of the older layout: read when a datagram is stored,
    // not on every question about the layout.
    int m_olderLayoutDatagrams = 0;
};
