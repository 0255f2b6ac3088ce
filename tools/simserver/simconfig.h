#pragma once

#include <QList>
#include <QString>

// What befalls a command whose reply is lost (SimFaults::replyLoss).
enum class SimReplyLoss {
    None,
    Silent,     // the command runs; its reply never goes out and the connection stays open
    Cut,        // the command runs; half its reply goes out, then the connection closes
    CloseFirst, // the connection closes as the command arrives; the command does not run
};

// Faults the practice server injects on demand, for tests and for rehearsing how the
// program copes with a misbehaving server. Every field is off by default.
struct SimFaults {
    // Console (TCP).
    bool refuseLogin = false;    // every log-in gets the verdict 0x00
    bool noKey = false;          // the 10 key bytes never go out
    bool silentConsole = false;  // commands are read but never answered
    bool fragment = false;       // everything the console sends goes out one byte per write
    bool dropMidReply = false;   // half of each command reply goes out, then the connection closes
    bool garbageConsole = false; // command replies are replaced by random bytes
    // Lost replies of chosen commands: a packet holding a command that begins with
    // replyLossTo (letter case ignored; empty: any command) meets replyLoss. The next
    // replyLossTimes such packets do, then the fault switches itself off; -1: every one.
    SimReplyLoss replyLoss = SimReplyLoss::None;
    QString replyLossTo;
    int replyLossTimes = -1;

    // Status query (UDP).
    bool silentQuery = false;        // requests are counted but never answered
    bool duplicateDatagrams = false; // every reply datagram goes out twice
    bool reorderDatagrams = false;   // the datagrams of a reply go out last first
    int dropDatagram = 0;            // the datagram with this part number is never sent (0: none)
    bool omitFinal = false;          // no \final\ key in the last datagram
    bool garbageQuery = false;       // reply datagrams are replaced by random bytes

    // Both: each key, verdict, command reply and query reply waits this long (real time).
    int replyDelayMs = 0;

    bool operator==(const SimFaults &) const = default;
};

// One map of the rotation: the name as the console spells it (lower case, words joined
// by underscores) and its game type.
struct SimMap {
    QString name;
    QString gameType;
};

// Everything the practice server is started with.
struct SimConfig {
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    QString serverName = QStringLiteral("VARN Practice Server");
    quint16 gamePort = 14567; // reported as hostport; nothing listens there

    int players = 8;     // players on the server at start, and the level it drifts around
    int maxPlayers = 32; // 1 to 64
    quint64 seed = 1942; // same seed, same game
    // Players, scores, pings and the round timer stand still; only commands change them.
    bool isStatic = false;
    // Real milliseconds per simulated second while not static.
    int tickMs = 1000;

    // The older status query layout (30-field info reply, players highest first ending in
    // player_0, rules key "Number Of Rounds").
    bool legacyQuery = false;
    // Player names with blanks at the ends, Windows-1252 letters and quotes.
    bool awkwardNames = false;
    // game.listplayers lines end in " hash:" and a 32-digit key hash.
    bool listHashes = false;
    // A map change or restart closes every console connection, as real servers do.
    bool dropConsoleOnMapChange = true;

    QList<SimMap> maps = defaultMaps();
    int startMap = 0; // index into maps

    SimFaults faults;

    static QList<SimMap> defaultMaps();
};
