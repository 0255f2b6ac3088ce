#include "addresslookup.h"

#include "console/bfcp.h"
#include "status/listplayers.h"

#include <QPointer>

QCoro::Task<AddressLookup> LookupPlayerAddresses(BFCP *session, Roster roster, int NumPlayers,
                                                 bool mayReconnect,
                                                 std::function<bool()> stillWanted) {
    AddressLookup lookup;
    lookup.roster = std::move(roster);
    if (NumPlayers == 0 || lookup.roster.isEmpty())
        co_return lookup;
    QStringList names;
    for (const PlayerRecord &player : std::as_const(lookup.roster))
        names.append(player.Name);

    QPointer<BFCP> console(session);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!console || !console->isConnected())
            co_return lookup;
        const QString reply = co_await console->SendCommand2(QStringLiteral("game.listplayers"));
        ++lookup.commandsSent;
        AddressTableReading reading;
        if (!reply.isEmpty())
            reading = parseAddressTable(reply, names);
        const bool failed = reply.isEmpty() || !reading.wellFormed;
        const bool retry =
            failed && attempt == 0 && mayReconnect && console && (!stillWanted || stillWanted());
        if (!retry) {
            MatchPlayerAddresses(lookup.roster, reading.table);
            co_return lookup;
        }
        lookup.reconnected = true;
        const bool renewed = co_await ReconnectConsole(console);
        if (!renewed)
            co_return lookup;
    }
    co_return lookup;
}
