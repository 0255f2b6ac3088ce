#pragma once

#include "status/roster.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

#include <functional>

class BFCP;

Q_DECLARE_LOGGING_CATEGORY(lcLookup)

struct AddressLookup {
    // The roster with the addresses and console ids that were found.
    Roster roster;
    // How often "game.listplayers" went out, and whether the console was renewed on the
    // way.
    int commandsSent = 0;
    bool reconnected = false;
    // The console is closed and could not be (or may not be) logged in again: the roster
    // comes back without addresses, and so will every later one until the console is
    // back.
    bool consoleLost = false;
};

// Asks the console for "game.listplayers" and gives each roster entry the address and
// console id of its line. A closed console (the server closes it at every map change),
// an empty or a garbled reply renews the console once (when mayReconnect) and asks
// again; a second failure ends the lookup with what could be read. The renewal and its
// outcome are logged. The session may go away during the wait; the roster then comes
// back unmatched.
//
// stillWanted, when given, is asked before the console is renewed: a monitoring session
// that was stopped while the command was under way must not be logged in again.
QCoro::Task<AddressLookup> LookupPlayerAddresses(BFCP *session, Roster roster, int NumPlayers,
                                                 bool mayReconnect = true,
                                                 std::function<bool()> stillWanted = {});
