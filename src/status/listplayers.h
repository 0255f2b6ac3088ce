#pragma once

#include "status/roster.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The reply of the console command "game.listplayers": one line per player, each ended
// by a line feed, "Id:" and the console id right-aligned in two characters, " - ", the
// name, " is remote ip: " and the address, on current servers followed by " hash:" and
// the key hash. Names are the players' own choice and may contain anything, so a line
// is read from both ends: the id from its fixed start, the address after the last
// " is remote ip:", and the name is what lies between.
struct AddressRecord {
    int ConsoleId = 0;
    QString Address;
    QString Name;
    friend bool operator==(const AddressRecord &, const AddressRecord &) = default;
};
using AddressTable = QList<AddressRecord>;

// The address of a player line, without the " hash:" suffix and surrounding blanks; an
// empty text for a line without an address (a bot's "is an AI bot" line, say).
QString ExtractPlayerAddress(const QString &line);
// The name of a player line as the server printed it, blanks included.
QString ExtractPlayerName(const QString &line);
// The whole line, or nothing when it does not begin with "Id:" and a number.
std::optional<AddressRecord> parseListPlayersLine(const QString &line);

struct AddressTableReading {
    AddressTable table;
    // False when a line that ends in a line feed is not a player line: the reply is not
    // what the command prints, which is how a console out of step shows.
    bool wellFormed = true;
};

// Reads every line that ends in a line feed; text after the last one is never read.
// knownNames are the roster's names: a name among them that contains a line feed is
// read as one name, so that it cannot pose as a line of another player.
AddressTableReading parseAddressTable(const QString &reply, const QStringList &knownNames = {});

// Gives each roster entry without an address the address and console id of the first
// table line with the same name. A line whose name is exactly the roster name wins; after
// that, blanks around names are ignored for the lines no roster name matched exactly.
// Letter case counts.
void MatchPlayerAddresses(Roster &roster, const AddressTable &table);
