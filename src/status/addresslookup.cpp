/*
 * Runs "game.listplayers" on the console session as a coroutine and fills the roster's addresses
 * and console ids from the reply through parseAddressTable and MatchPlayerAddresses. The loop
 * makes at most two passes. A failed pass, meaning a closed console or an empty or garbled reply,
 * renews the console through ReconnectConsole and then asks again. The reconnected flag stops any
 * second renewal. The session is held through a QPointer, so its deletion during any co_await is
 * noticed instead of dereferenced.
 */
#include "addresslookup.h"

#include "console/bfcp.h"
#include "status/listplayers.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcLookup, "sentrel.status.lookup", QtInfoMsg)

QCoro::Task<AddressLookup> LookupPlayerAddresses(BFCP *session, Roster roster, int NumPlayers,
                                                 bool mayReconnect,
                                                 std::function<bool()> stillWanted) {
    AddressLookup lookup;
    lookup.roster = std::move(roster);
    // With nothing to match, the console is not asked at all, so commandsSent stays 0.
    if (NumPlayers == 0 || lookup.roster.isEmpty())
        co_return lookup;
    QStringList names;
    for (const PlayerRecord &player : std::as_const(lookup.roster))
        names.append(player.Name);

    // The QPointer becomes null if the session is destroyed while the coroutine is suspended;
    // every use after a co_await checks it first.
    QPointer<BFCP> console(session);
    while (console) {
        const char *why = "the console is closed";
        if (console->isConnected()) {
            const QString reply =
                co_await console->SendCommand2(QStringLiteral("game.listplayers"));
            ++lookup.commandsSent;
            AddressTableReading reading;
            if (!reply.isEmpty())
                reading = parseAddressTable(reply, names);
            const bool failed = reply.isEmpty() || !reading.wellFormed;
            // When no renewal is allowed, a garbled reply is still matched, so the lines that did
            // parse still give their addresses.
            if (!failed || lookup.reconnected || !mayReconnect) {
                MatchPlayerAddresses(lookup.roster, reading.table);
                co_return lookup;
            }
            why = reply.isEmpty() ? "no reply to game.listplayers"
                                  : "unreadable reply to game.listplayers";
        } else if (lookup.reconnected || !mayReconnect) {
            lookup.consoleLost = true;
            co_return lookup;
        }
        // Once per lookup at most, so a server that keeps failing is not hammered.
        if (!console || (stillWanted && !stillWanted()))
            co_return lookup;
        // Set before ReconnectConsole is awaited, so a failure on the second pass takes one of the
        // return branches above.
        lookup.reconnected = true;
        qCInfo(lcLookup).noquote() << why << "- logging in to" << console->Hostname() << "again";
        const bool renewed = co_await ReconnectConsole(console);
        if (!renewed) {
            // A refused log-in leaves the connection open; closed, the next refresh
            // logs in afresh instead of sending to a console that never let it in.
            if (console)
                console->Disconnect();
            lookup.consoleLost = true;
            qCWarning(lcLookup).noquote()
                << "could not log in to" << (console ? console->Hostname() : QString())
                << "again; players keep no address until the console is back";
            co_return lookup;
        }
        qCInfo(lcLookup) << "logged in again";
    }
    // Reached when the session is null from the start or was destroyed during the renewal; the
    // roster comes back unmatched.
    co_return lookup;
}
