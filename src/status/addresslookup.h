#pragma once

#include "status/roster.h"

#include <QCoro/QCoroTask>

#include <functional>

class BFCP;

struct AddressLookup {
    // The roster with the addresses and console ids that were found.
    Roster roster;
    // Whether "game.listplayers" went out (only while the console is connected), and
    // whether the console was renewed on the way.
    int commandsSent = 0;
    bool reconnected = false;
};

// Asks the console for "game.listplayers" and gives each roster entry the address and
// console id of its line. Not connected: nothing is sent and nothing matched. An empty
// or garbled reply renews the console once (when mayReconnect) and asks again; a second
// failure ends the lookup with what could be read. Nothing is shown to the user. The
// session may go away during the wait; the roster then comes back unmatched.
//
// stillWanted, when given, is asked before the console is renewed: a monitoring session
// that was stopped while the command was under way must not be logged in again.
QCoro::Task<AddressLookup> LookupPlayerAddresses(BFCP *session, Roster roster, int NumPlayers,
                                                 bool mayReconnect = true,
                                                 std::function<bool()> stillWanted = {});
