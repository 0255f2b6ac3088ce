#pragma once

#include "simconfig.h"
#include "simrandom.h"
#include "simsettings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct SimPlayer {
    int id = 0;      // console id, 1 and up
    QString name;    // as sent; blanks at the ends are part of it
    QString address; // "10.x.y.z:port"
    QString keyHash; // 32 lower-case hex digits
    int team = 1;    // 1 axis, 2 allied
    int score = 0;
    int kills = 0;
    int deaths = 0;
    int ping = 0;

    QString ip() const { return address.section(QLatin1Char(':'), 0, 0); }
};

// The simulated game: players, the map rotation and round, the settings, the banlist and
// what was said. It knows nothing of sockets; the server feeds it commands and time.
class SimGame {
public:
    explicit SimGame(const SimConfig &config);

    // Players, in slot order (the order the status query lists them).
    const QList<SimPlayer> &players() const { return m_players; }
    const SimPlayer *playerById(int id) const;
    const SimPlayer *playerByName(const QString &name) const;
    // Adds a player; an empty name picks one. Returns the new id, or 0 when the server is
    // full or the name is taken. Backslashes in the name become slashes (the status query
    // could not carry them), control characters question marks, and names are cut at 64
    // characters.
    int addPlayer(QString name = {}, int team = 0);
    bool removePlayer(int id);
    // Replaces a player's numbers (tests set exact scores this way).
    bool setPlayerStats(int id, int score, int kills, int deaths, int ping);
    // Slots of players who left that the status query still lists after the real ones.
    QList<SimPlayer> staleSlots() const;
    int maxPlayers() const { return m_maxPlayers; }
    void setMaxPlayers(int max);

    // Maps and the round.
    const QList<SimMap> &maps() const { return m_maps; }
    int currentMapIndex() const { return m_mapIndex; }
    const SimMap &currentMap() const { return m_maps[m_mapIndex]; }
    // The map the next round end loads.
    int nextMapIndex() const;
    // -1 when no map of the rotation has this name (blanks and case ignored).
    int findMap(const QString &name) const;
    bool changeMap(const QString &name);
    void restartMap();
    bool setNextMap(const QString &name);
    bool paused() const { return m_paused; }
    void togglePause() { m_paused = !m_paused; }
    int roundTime() const;
    int roundTimeRemain() const { return m_roundRemain; }
    int tickets(int team) const { return team == 1 ? m_tickets1 : m_tickets2; }
    int roundsPlayed() const { return m_roundsPlayed; }
    // Counts map loads (changes, restarts, round ends); the server closes console
    // connections when it moves.
    quint64 mapLoads() const { return m_mapLoads; }
    // Called after every map load.
    std::function<void()> onMapLoaded;

    // Runs the game on by this many simulated seconds.
    void advance(int seconds);

    SimSettings &settings() { return m_settings; }
    const SimSettings &settings() const { return m_settings; }

    // Banned addresses, in the order they were added, without ports.
    const QStringList &banList() const { return m_bans; }
    // Takes "a.b.c.d" or "a.b.c.d:port"; false when the text is no IPv4 address.
    bool ban(const QString &address);
    void unban(const QString &address);
    void clearBans() {
        m_bans.clear();
        m_banned.clear();
    }
    // The IPv4 part of "a.b.c.d[:port]", or nothing when it is not one.
    static std::optional<QString> parseAddress(const QString &text);

    // Every game.sayall text, oldest first.
    const QStringList &chatLog() const { return m_chat; }
    void say(const QString &text) { m_chat.append(text); }

    bool listHashes() const { return m_listHashes; }
    void setListHashes(bool on) { m_listHashes = on; }

    // Cleaned and cut as player names are.
    QString hostName() const { return m_hostName; }
    void setHostName(const QString &name);
    quint16 gamePort() const { return m_gamePort; }

private:
    void loadMap(int index);
    void endRound();
    void secondPassed();
    QString pickName();
    QString pickAddress();
    int freeId() const;

    SimRandom m_random;
    QString m_hostName;
    quint16 m_gamePort = 14567;
    QList<SimPlayer> m_players;
    QList<SimPlayer> m_departed; // newest first, stats zeroed
    int m_highWater = 0;
    int m_target = 0;
    int m_maxPlayers = 32;
    bool m_awkward = false;
    bool m_listHashes = false;
    int m_awkwardUsed = 0;

    QList<SimMap> m_maps;
    int m_mapIndex = 0;
    int m_nextOverride = -1;
    int m_roundRemain = 0;
    int m_tickets1 = 0;
    int m_tickets2 = 0;
    int m_roundsPlayed = 0;
    bool m_paused = false;
    quint64 m_mapLoads = 0;

    SimSettings m_settings;
    QStringList m_bans;
    // The same addresses, for a quick look-up in a banlist of hundreds of thousands.
    QSet<QString> m_banned;
    QStringList m_chat;
};
