#pragma once

#include "status/datagram.h"
#include "status/roster.h"

#include <QMetaType>
#include <QString>

// What the info reply says about the server. The values keep what the last reply said
// until a later one overwrites them; nothing clears them.
struct ServerStatus {
    QString HostName;
    QString MapName;
    qint16 NumPlayers = 0;
    qint16 MaxPlayers = 0;
    friend bool operator==(const ServerStatus &, const ServerStatus &) = default;
};
Q_DECLARE_METATYPE(ServerStatus)

struct InfoReading {
    // Whether the reply is whole: exactly 30 fields (the older servers' info reply), or
    // the "final" key of current servers. An incomplete one is asked for again.
    bool complete = false;
    // A value could not be read (not a number, or a player count below 0 or above
    // kMaxRosterPlayers). Values before it in the reply are kept, none after it.
    bool valueError = false;
};

// Reads "hostname", "mapname", "numplayers" and "maxplayers" from an info reply into
// status, in the order the reply gives them; a key given twice leaves the later value.
InfoReading readInfoReply(ServerStatus &status, const StatusText::Datagram &reply);

// What one finished status cycle hands to the display: the server's values and the
// roster, addresses and console ids included when the console could tell them.
struct StatusSnapshot {
    ServerStatus status;
    Roster roster;
    int AxisCount = 0;
    // The whole players reply was read. A reply in the older layout is shown as far as it
    // has come and then again once "player_0" is in; one in the current layout only whole.
    bool complete = true;
    // The console is closed and could not be logged in again: the roster has no
    // addresses or console ids.
    bool consoleLost = false;
};
Q_DECLARE_METATYPE(StatusSnapshot)
