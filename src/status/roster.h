#pragma once

#include "status/datagram.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>

// No Battlefield 1942 server holds more; a larger player count is a broken reply, and
// the roster is never made bigger than this.
inline constexpr int kMaxRosterPlayers = 256;

// One player of the roster. Team 1 is axis, anything else allied. ConsoleId is the
// number by which the remote console addresses the player; -1 while it is not known.
struct PlayerRecord {
    QString Name;
    int Team = 0;
    int Ping = 0;
    int Score = 0;
    int Deaths = 0;
    int Kills = 0;
    QString Address;
    int ConsoleId = -1;
    friend bool operator==(const PlayerRecord &, const PlayerRecord &) = default;
};
using Roster = QList<PlayerRecord>;
Q_DECLARE_METATYPE(PlayerRecord)

struct RosterBuild {
    Roster roster;
    int AxisCount = 0;
    // False when a value could not be read; the players before it are filled, those
    // after it keep the values of a fresh record.
    bool allRead = true;
};

// --- Replies in the older layout: per player six pairs (team, ping, score, deaths,
// kills, name), players from the highest index down, the last pair "player_0".

// The datagram stores lstMain(1) to lstMain(6), one per datagram of a players reply in
// the order they are read; lstMain(0) belongs to the info reply and stays unused here.
struct PlayerStores {
    static constexpr int kStores = 6;
    std::array<QStringList, kStores + 1> lstMain;
    int DatagramCount = 0;
    bool PlayersComplete = false;
};

// Stores one players datagram: its pairs in order, up to and including "player_0", with
// the "queryid" pair and pairs with an empty key left out. A datagram after "player_0"
// is counted but not stored; a seventh one finds no store and is left out (false).
bool storePlayersDatagram(PlayerStores &stores, const StatusText::Datagram &datagram);

// lstPPArray: the values of the stores, newest store first, each store's values from
// last to first. Empty values stay in place, so that an empty name cannot shift the
// values of the players after it.
QStringList CollectPlayerValues(const PlayerStores &stores);

// Six values per player from lstPPArray, name first; NumPlayers records. Reading stops
// at the first value that is not a number.
RosterBuild BuildRoster(const QStringList &lstPPArray, int NumPlayers);

// --- Replies in the current layout: keys deaths_N, kills_N, ping_N, playername_N,
// score_N, team_N (keyhash_N and others ignored), players from index 0 up, stale slots of
// players who left after the first NumPlayers.

// The players 0 to NumPlayers - 1 that have a playername key, in index order. A value
// that is missing or not a number reads as 0. For a key given twice the first counts.
RosterBuild buildKeyedRoster(const QList<std::pair<QString, QString>> &pairs, int NumPlayers);

// True for keys of the older layout's player list ("player_0", "player_12").
bool isOlderLayoutKey(QStringView key);

// A name with its leading and trailing blanks removed, as the grid shows it and as names
// are compared. Only blanks: a tab or a line break is part of the name.
QString trimBlanks(const QString &name);
