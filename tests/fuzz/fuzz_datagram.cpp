// Feeds arbitrary bytes to the status datagram parsing: the input is cut into datagrams at
// every 0x00 byte; the first is read as an info reply, all of them as the datagrams of a
// players reply in both layouts, and the whole input as a game.listplayers reply whose
// names are matched against the roster. Checks that the roster never grows beyond its
// bound and that the counts agree with it.
#include "status/datagram.h"
#include "status/listplayers.h"
#include "status/playersreply.h"
#include "status/serverstatus.h"
#include "util/cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArrayView> datagrams;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            datagrams.append(input.sliced(start, i - start));
            start = i + 1;
        }
    }

    ServerStatus status;
    const InfoReading info = readInfoReply(status, StatusText::parseDatagram(datagrams.first()));
    if (!info.valueError && (status.NumPlayers < 0 || status.NumPlayers > kMaxRosterPlayers))
        std::abort();

    PlayersReply reply;
    for (const QByteArrayView d : datagrams)
        reply.add(StatusText::parseDatagram(d));
    if (reply.size() > StatusText::kMaxParts)
        std::abort();
    reply.isComplete();
    // Both readings, whatever the layout says, with the count the input implies.
    const int numPlayers = size > 0 ? data[0] : 0;
    RosterBuild build = reply.build(numPlayers);
    const RosterBuild older = BuildRoster(CollectPlayerValues(reply.stores()), numPlayers);
    for (const RosterBuild &b : {build, older}) {
        if (b.roster.size() > kMaxRosterPlayers || b.AxisCount > b.roster.size())
            std::abort();
    }

    QStringList names;
    for (const PlayerRecord &p : build.roster)
        names.append(p.Name);
    const AddressTableReading table = parseAddressTable(Cp1252::decode(input), names);
    MatchPlayerAddresses(build.roster, table.table);
    for (const PlayerRecord &p : build.roster) {
        if (p.ConsoleId < -1 || p.ConsoleId > 32767)
            std::abort();
    }
    return 0;
}
