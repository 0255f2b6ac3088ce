/*
 * Simulates the game behind the practice server: players with ids, names, addresses, teams and
 * stats, a map rotation, a round timer, tickets and a ban list. All randomness comes from
 * m_random, seeded from the config, so the same seed and the same calls give the same game. Time
 * moves only through advance(), one secondPassed() per simulated second, which ends rounds on the
 * timer or on tickets, drifts pings, scores random kills and adds or removes players around the
 * starting count. Every map load, by command, restart or round end, goes through loadMap(), which
 * resets the timer, the tickets and all player stats.
 */
#include "simgame.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Taken in order from a random start; once all are in use, numbered copies follow.
const QStringList &regularNames() {
    static const QStringList names{
        QStringLiteral("Kestrel"),       QStringLiteral("Maverick"),
        QStringLiteral("Ironside"),      QStringLiteral("Lt Dawson"),
        QStringLiteral("Sgt.Baker"),     QStringLiteral("Nightjar"),
        QStringLiteral("Foxhole"),       QStringLiteral("Tanker_7"),
        QStringLiteral("Pvt Ryan"),      QStringLiteral("[OYZ]Hammer"),
        QStringLiteral("Blitz"),         QStringLiteral("Gunny"),
        QStringLiteral("Wolverine"),     QStringLiteral("Dr-Duke"),
        QStringLiteral("ROGER THAT"),    QStringLiteral("Medic!"),
        QStringLiteral("Sapper"),        QStringLiteral("Hawkeye"),
        QStringLiteral("Cpt.Moody"),     QStringLiteral("Snowdrift"),
        QStringLiteral("Viper"),         QStringLiteral("Harbinger"),
        QStringLiteral("Bulldog"),       QStringLiteral("Radar"),
        QStringLiteral("Flak"),          QStringLiteral("Rookie"),
        QStringLiteral("Stonewall"),     QStringLiteral("Dusty"),
        QStringLiteral("Ace of Spades"), QStringLiteral("Gremlin"),
        QStringLiteral("Longshot"),      QStringLiteral("Panzerfaust"),
        QStringLiteral("Tommy Gun"),     QStringLiteral("Jerrycan"),
        QStringLiteral("Spitfire"),      QStringLiteral("Zero"),
        QStringLiteral("Corsair"),       QStringLiteral("Sherman"),
        QStringLiteral("Tiger"),         QStringLiteral("Bazooka Joe"),
        QStringLiteral("Mortarman"),     QStringLiteral("Scout"),
        QStringLiteral("Paratrooper"),   QStringLiteral("Sniper_Wolf"),
        QStringLiteral("Chaplain"),      QStringLiteral("Quartermaster"),
        QStringLiteral("Rifleman"),      QStringLiteral("Engineer"),
        QStringLiteral("Drill Sgt"),     QStringLiteral("Cookie"),
        QStringLiteral("Padre"),         QStringLiteral("Lucky Strike"),
        QStringLiteral("Buzz"),          QStringLiteral("Kilroy"),
        QStringLiteral("Mustang"),       QStringLiteral("Hellcat"),
        QStringLiteral("Stuka"),         QStringLiteral("Katyusha"),
        QStringLiteral("Ranger"),        QStringLiteral("Commando"),
        QStringLiteral("Gunner"),        QStringLiteral("Navigator"),
        QStringLiteral("Wingman"),       QStringLiteral("Torpedo"),
    };
    return names;
}

// Blanks at the ends, Windows-1252 letters, quotes: names that catch careless trimming,
// encoding and quoting.
const QStringList &awkwardNames() {
    static const QStringList names{
        QStringLiteral("  Zong"),
        QStringLiteral("TURPIN "),
        QStringLiteral("J\u00f6rg M\u00fcller"),
        QStringLiteral("\"Quoted\" Guy"),
        QStringLiteral("Se\u00f1or \u00d1and\u00fa"),
        QStringLiteral("O'Brien"),
        QStringLiteral("\u0152uvre \u20ac \u00e6\u00f8\u00e5"),
        QStringLiteral(" Bear Cat "),
    };
    return names;
}

// Names longer than this are cut, so one player always fits in a status datagram.
constexpr int kMaxNameLength = 64;

// Example: "a\b" plus a tab plus "c" becomes "a/b?c"; characters below 0x20 and 0x7f turn into
// '?'.
QString cleanName(QString name) {
    name.truncate(kMaxNameLength);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return name;
}

// Map names compare ignoring case, outer blanks and the blank/underscore difference, so " Omaha
// Beach" finds "omaha_beach".
QString mapKey(const QString &name) {
    QString key = name.trimmed().toLower();
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return key;
}

} // namespace

QList<SimMap> SimConfig::defaultMaps() {
    return {
        {QStringLiteral("berlin"), QStringLiteral("conquest")},
        {QStringLiteral("el_alamein"), QStringLiteral("conquest")},
        {QStringLiteral("wake"), QStringLiteral("conquest")},
        {QStringLiteral("omaha_beach"), QStringLiteral("conquest")},
        {QStringLiteral("stalingrad"), QStringLiteral("conquest")},
        {QStringLiteral("iwo_jima"), QStringLiteral("conquest")},
        {QStringLiteral("battle_of_the_bulge"), QStringLiteral("conquest")},
        {QStringLiteral("guadalcanal"), QStringLiteral("ctf")},
    };
}

// Players are clamped to 0-64 and max players to 1-64; an empty map list falls back to the
// defaults and startMap is clamped into range, so loadMap always gets a valid index.
SimGame::SimGame(const SimConfig &config)
    : m_random(config.seed), m_gamePort(config.gamePort),
      m_target(std::clamp(config.players, 0, 64)),
      m_maxPlayers(std::clamp(config.maxPlayers, 1, 64)), m_awkward(config.awkwardNames),
      m_listHashes(config.listHashes), m_maps(config.maps) {
    setHostName(config.serverName);
    if (m_maps.isEmpty())
        m_maps = SimConfig::defaultMaps();
    loadMap(std::clamp(config.startMap, 0, int(m_maps.size()) - 1));
    // Reset after the first load, so m_mapLoads counts only the loads after construction.
    m_mapLoads = 0;
    // Example: 40 players with a maximum of 32 start with 32, while the drift target stays 40.
    const int start = std::min(m_target, m_maxPlayers);
    for (int i = 0; i < start; ++i)
        addPlayer();
    // A running server has seen play: give the first round some history.
    for (SimPlayer &p : m_players) {
        p.kills = m_random.range(0, 20);
        p.deaths = m_random.range(0, 15);
        p.score = p.kills + m_random.range(0, 6);
    }
}

const SimPlayer *SimGame::playerById(int id) const {
    for (const SimPlayer &p : m_players) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const SimPlayer *SimGame::playerByName(const QString &name) const {
    for (const SimPlayer &p : m_players) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// Lowest id not in use, so a freed id comes back: with ids 1, 2 and 4 taken, the next is 3.
int SimGame::freeId() const {
    for (int id = 1;; ++id) {
        if (!playerById(id))
            return id;
    }
}

QString SimGame::pickName() {
    // Awkward names go out once each, in order, ahead of regular ones; one already taken is
    // skipped for good and a regular name used instead.
    if (m_awkward && m_awkwardUsed < awkwardNames().size()) {
        const QString name = awkwardNames()[m_awkwardUsed++];
        if (!playerByName(name))
            return name;
    }
    const QStringList &names = regularNames();
    const int start = m_random.range(0, int(names.size()) - 1);
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[(start + i) % names.size()];
        if (!playerByName(name))
            return name;
    }
    // Reached only when every regular name is taken: the name at start gets 2, 3 and so on, e.g.
    // "Kestrel2" when start is 0.
    for (int n = 2;; ++n) {
        const QString name = names[start] + QString::number(n);
        if (!playerByName(name))
            return name;
    }
}

// Draws 10.x.y.z again while the ip is one of the players' ip() values or is banned, then appends
// a random port 1024-65535.
QString SimGame::pickAddress() {
    QSet<QString> taken;
    for (const SimPlayer &p : m_players)
        taken.insert(p.ip());
    while (true) {
        const QString ip = QStringLiteral("10.%1.%2.%3")
                               .arg(m_random.range(0, 255))
                               .arg(m_random.range(1, 254))
                               .arg(m_random.range(1, 254));
        if (taken.contains(ip) || m_banned.contains(ip))
            continue;
        return ip + QLatin1Char(':') + QString::number(m_random.range(1024, 65535));
    }
}

// Returns the new id, or 0 when the server is full or the name is taken; a given name is cleaned,
// an empty one is picked. A team other than 1 or 2 joins the smaller team, e.g. 3 against 5 joins
// the 3, and a tie is drawn at random.
int SimGame::addPlayer(QString name, int team) {
    if (m_players.size() >= m_maxPlayers)
        return 0;
    name = name.isEmpty() ? pickName() : cleanName(name);
    if (playerByName(name))
        return 0;
    SimPlayer p;
    p.id = freeId();
    p.name = name;
    p.address = pickAddress();
    p.keyHash = QStringLiteral("%1%2")
                    .arg(m_random.next(), 16, 16, QLatin1Char('0'))
                    .arg(m_random.next(), 16, 16, QLatin1Char('0'));
    if (team != 1 && team != 2) {
        const auto axis = std::count_if(m_players.begin(), m_players.end(),
                                        [](const SimPlayer &q) { return q.team == 1; });
        const auto allied = m_players.size() - axis;
        team = axis < allied ? 1 : allied < axis ? 2 : m_random.range(1, 2);
    }
    p.team = team;
    p.ping = m_random.range(30, 250);
    m_players.append(p);
    // The most players ever present at once; staleSlots() measures against it.
    m_highWater = std::max<int>(m_highWater, m_players.size());
    return p.id;
}

bool SimGame::removePlayer(int id) {
    for (qsizetype i = 0; i < m_players.size(); ++i) {
        if (m_players[i].id != id)
            continue;
        // Departed players go to the front of m_departed with their stats zeroed, and only the 64
        // most recent are kept.
        SimPlayer gone = m_players.takeAt(i);
        gone.score = gone.kills = gone.deaths = gone.ping = 0;
        m_departed.prepend(gone);
        if (m_departed.size() > 64)
            m_departed.removeLast();
        return true;
    }
    return false;
}

bool SimGame::setPlayerStats(int id, int score, int kills, int deaths, int ping) {
    for (SimPlayer &p : m_players) {
        if (p.id == id) {
            p.score = score;
            p.kills = kills;
            p.deaths = deaths;
            p.ping = ping;
            return true;
        }
    }
    return false;
}

QList<SimPlayer> SimGame::staleSlots() const {
    // Example: high water 10, 7 players now and 5 departed returns the 3 most recent departures.
    const qsizetype count = std::min<qsizetype>(m_highWater - m_players.size(), m_departed.size());
    return count > 0 ? m_departed.first(count) : QList<SimPlayer>();
}

// Lowering the maximum removes nobody; it only stops addPlayer and the drift from adding more.
void SimGame::setMaxPlayers(int max) {
    m_maxPlayers = std::clamp(max, 1, 64);
}

void SimGame::setHostName(const QString &name) {
    m_hostName = cleanName(name);
}

// An override from setNextMap wins until endRound uses it; otherwise the rotation wraps, so map 7
// of 8 is followed by map 0.
int SimGame::nextMapIndex() const {
    if (m_nextOverride >= 0)
        return m_nextOverride;
    return (m_mapIndex + 1) % m_maps.size();
}

int SimGame::findMap(const QString &name) const {
    const QString key = mapKey(name);
    for (int i = 0; i < m_maps.size(); ++i) {
        if (mapKey(m_maps[i].name) == key)
            return i;
    }
    return -1;
}

bool SimGame::changeMap(const QString &name) {
    const int i = findMap(name);
    if (i < 0)
        return false;
    // Changing the map restarts the round count; restartMap keeps it.
    m_roundsPlayed = 0;
    loadMap(i);
    return true;
}

void SimGame::restartMap() {
    loadMap(m_mapIndex);
}

bool SimGame::setNextMap(const QString &name) {
    const int i = findMap(name);
    if (i < 0)
        return false;
    m_nextOverride = i;
    return true;
}

int SimGame::roundTime() const {
    return int(m_settings.number(QStringLiteral("admin.TimeLimit")));
}

void SimGame::loadMap(int index) {
    m_mapIndex = index;
    m_paused = false;
    m_roundRemain = roundTime();
    // Example: a ticket ratio of 1.5 gives each team 450 tickets.
    const int tickets =
        int(std::lround(300 * m_settings.number(QStringLiteral("admin.SetTicketRatio"))));
    m_tickets1 = m_tickets2 = tickets;
    for (SimPlayer &p : m_players)
        p.score = p.kills = p.deaths = 0;
    ++m_mapLoads;
    if (onMapLoaded)
        onMapLoaded();
}

void SimGame::endRound() {
    ++m_roundsPlayed;
    // Example: with admin.SetNrOfRounds at 2, the first round's end reloads the same map and the
    // second moves on, clearing any override.
    const int rounds = int(m_settings.number(QStringLiteral("admin.SetNrOfRounds")));
    if (m_roundsPlayed >= rounds) {
        m_roundsPlayed = 0;
        const int next = nextMapIndex();
        m_nextOverride = -1;
        loadMap(next);
    } else {
        loadMap(m_mapIndex);
    }
}

void SimGame::advance(int seconds) {
    for (int s = 0; s < seconds; ++s)
        secondPassed();
}

void SimGame::secondPassed() {
    // Pausing freezes everything: timer, pings, kills, joins and leaves.
    if (m_paused)
        return;
    // A time limit of 0 or less means no timer; when the time runs out the round ends and nothing
    // else happens that second.
    if (roundTime() > 0 && --m_roundRemain <= 0) {
        endRound();
        return;
    }
    for (SimPlayer &p : m_players)
        p.ping = std::clamp(p.ping + m_random.range(-6, 6), 15, 400);

    const int n = int(m_players.size());
    // One kill try per six players, at least one: 13 players get 2 tries, each taken only when
    // chance(40) allows. Victims come only from the other team, so with everyone on one team
    // nothing happens.
    for (int e = 0; e < std::max(1, n / 6); ++e) {
        if (n < 2 || !m_random.chance(40))
            continue;
        SimPlayer &killer = m_players[m_random.range(0, n - 1)];
        QList<int> victims;
        for (int i = 0; i < n; ++i) {
            if (m_players[i].team != killer.team)
                victims.append(i);
        }
        if (victims.isEmpty())
            continue;
        ++killer.kills;
        // A kill scores 1, or 3 when chance(20) hits.
        killer.score += m_random.chance(20) ? 3 : 1;
        SimPlayer &victim = m_players[victims[m_random.range(0, int(victims.size()) - 1)]];
        ++victim.deaths;
        // The victim's team loses a ticket; the first team to reach 0 ends the round at once.
        int &tickets = victim.team == 1 ? m_tickets1 : m_tickets2;
        if (--tickets <= 0) {
            endRound();
            return;
        }
    }

    // Players come and go, drifting back towards the level the server started with.
    if (n > 0 && m_random.chance(n > m_target ? 4 : 1))
        removePlayer(m_players[m_random.range(0, n - 1)].id);
    // Joining is likelier below the target (4 instead of 1); n is the count before any removal, so
    // a leave and a join can both happen in one second.
    if (int(m_players.size()) < m_maxPlayers && m_random.chance(n < m_target ? 4 : 1))
        addPlayer();
}

std::optional<QString> SimGame::parseAddress(const QString &text) {
    const QString host = text.section(QLatin1Char(':'), 0, 0);
    if (text.count(QLatin1Char(':')) > 1)
        return std::nullopt;
    if (text.contains(QLatin1Char(':'))) {
        bool ok = false;
        const int port = text.section(QLatin1Char(':'), 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return std::nullopt;
    }
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList octets;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        const int v = part.toInt();
        if (v > 255)
            return std::nullopt;
        octets.append(QString::number(v));
    }
    return octets.join(QLatin1Char('.'));
}

// A repeated ban keeps a single entry: m_banned answers lookups, m_bans keeps the order of first
// banning.
bool SimGame::ban(const QString &address) {
    const auto ip = parseAddress(address);
    if (!ip)
        return false;
    if (!m_banned.contains(*ip)) {
        m_banned.insert(*ip);
        m_bans.append(*ip);
    }
    return true;
}

void SimGame::unban(const QString &address) {
    const auto ip = parseAddress(address);
    // An address that does not parse is looked up as written; an ip not on the list changes
    // nothing.
    const QString entry = ip ? *ip : address;
    if (m_banned.remove(entry))
        m_bans.removeAll(entry);
}
