/*
 * Turns status replies into a roster in two ways. Older-layout datagrams are kept pair by pair in
 * PlayerStores. CollectPlayerValues flattens them into one list of values in reverse order, and
 * BuildRoster cuts that list into six-value records. Current-layout pairs go to buildKeyedRoster,
 * which groups them by the number after each key's last underscore. Both ways count team 1 players
 * as AxisCount.
 */
#include "roster.h"

#include <algorithm>
#include <optional>
#include <vector>

using StatusText::toInt16;

bool storePlayersDatagram(PlayerStores &stores, const StatusText::Datagram &datagram) {
    if (stores.PlayersComplete) {
        ++stores.DatagramCount;
        return true;
    }
    // Store N takes the Nth datagram: with two already stored, the third goes to lstMain[3]. A
    // refused seventh datagram leaves DatagramCount at 6.
    const int target = stores.DatagramCount + 1;
    if (target > PlayerStores::kStores)
        return false;
    QStringList &store = stores.lstMain[target];
    for (const auto &[key, value] : datagram.pairs) {
        if (key.isEmpty() || key == QLatin1String("queryid"))
            continue;
        store << key << value;
        if (key == QLatin1String("player_0")) {
            stores.PlayersComplete = true;
            break;
        }
    }
    ++stores.DatagramCount;
    return true;
}

QStringList CollectPlayerValues(const PlayerStores &stores) {
    QStringList lstPPArray;
    // DatagramCount + 1 is the store the next datagram would take and is still empty, so starting
    // there adds no values. The cap keeps k inside lstMain once datagrams after "player_0" were
    // only counted.
    const int newest = std::min(stores.DatagramCount + 1, PlayerStores::kStores);
    for (int k = newest; k >= 1; --k) {
        const QStringList &store = stores.lstMain[k];
        // Stores hold whole pairs, so the values sit at the odd positions.
        for (qsizetype i = store.size() - 1; i >= 1; i -= 2)
            lstPPArray.append(store[i]);
    }
    return lstPPArray;
}

RosterBuild BuildRoster(const QStringList &lstPPArray, int NumPlayers) {
    RosterBuild build;
    if (NumPlayers <= 0)
        return build;
    build.roster.resize(std::min(NumPlayers, kMaxRosterPlayers));
    for (qsizetype p = 0; p < build.roster.size(); ++p) {
        PlayerRecord &r = build.roster[p];
        // Reading the reply backwards turns each player's team, ping, score, deaths, kills, name
        // into name, kills, deaths, score, ping, team. It also puts the highest index last, so
        // player p starts at offset 6 * p. Positions past the end read as empty strings through
        // value().
        const qsizetype off = 6 * p;
        r.Name = lstPPArray.value(off);
        int *targets[] = {&r.Kills, &r.Deaths, &r.Score, &r.Ping, &r.Team};
        for (int f = 0; f < 5; ++f) {
            const std::optional<qint16> number = toInt16(lstPPArray.value(off + 1 + f));
            if (!number) {
                // The failing record keeps the fields read before it. The records after it stay
                // default, since the roster was sized before reading.
                build.allRead = false;
                return build;
            }
            *targets[f] = *number;
        }
        if (r.Team == 1)
            ++build.AxisCount;
    }
    return build;
}

namespace {

enum class Stat { Deaths, Kills, Ping, Name, Score, Team, Other };

Stat statOf(QStringView stem) {
    if (stem == QLatin1String("playername"))
        return Stat::Name;
    if (stem == QLatin1String("score"))
        return Stat::Score;
    if (stem == QLatin1String("kills"))
        return Stat::Kills;
    if (stem == QLatin1String("deaths"))
        return Stat::Deaths;
    if (stem == QLatin1String("ping"))
        return Stat::Ping;
    if (stem == QLatin1String("team"))
        return Stat::Team;
    return Stat::Other;
}

// "score_12" -> ("score", 12); no index for anything else.
std::optional<std::pair<QStringView, int>> splitIndexedKey(QStringView key) {
    const qsizetype underscore = key.lastIndexOf(QLatin1Char('_'));
    if (underscore <= 0)
        return std::nullopt;
    const QStringView digits = key.mid(underscore + 1);
    // At most four digits keeps index at or below 9999, so it cannot overflow. An underscore at
    // position 0 would leave no stem, so it was refused above.
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    int index = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        index = index * 10 + (c.unicode() - '0');
    }
    return std::pair{key.left(underscore), index};
}

struct KeyedPlayer {
    std::array<std::optional<QString>, 6> values; // indexed by Stat
};

} // namespace

RosterBuild buildKeyedRoster(const QList<std::pair<QString, QString>> &pairs, int NumPlayers) {
    RosterBuild build;
    const int count = std::clamp(NumPlayers, 0, kMaxRosterPlayers);
    if (count == 0)
        return build;
    std::vector<KeyedPlayer> players(count);
    for (const auto &[key, value] : pairs) {
        const auto indexed = splitIndexedKey(key);
        // Indexes at or above count belong to players beyond NumPlayers and are dropped before the
        // stem is looked at.
        if (!indexed || indexed->second >= count)
            continue;
        const Stat stat = statOf(indexed->first);
        if (stat == Stat::Other)
            continue;
        std::optional<QString> &slot = players[indexed->second].values[int(stat)];
        if (!slot)
            slot = value;
    }
    const auto number = [&build](const std::optional<QString> &text) {
        // A missing value reads as 0 and leaves allRead set. Only a present value that is not a
        // number clears it, and reading goes on with the next field.
        if (!text)
            return 0;
        const std::optional<qint16> n = toInt16(*text);
        if (!n)
            build.allRead = false;
        return n ? int(*n) : 0;
    };
    for (const KeyedPlayer &p : players) {
        const std::optional<QString> &name = p.values[int(Stat::Name)];
        // A player without a playername key is left out, so the roster can be shorter than count,
        // and row positions need not match the key indexes.
        if (!name)
            continue;
        PlayerRecord r;
        r.Name = *name;
        r.Kills = number(p.values[int(Stat::Kills)]);
        r.Deaths = number(p.values[int(Stat::Deaths)]);
        r.Score = number(p.values[int(Stat::Score)]);
        r.Ping = number(p.values[int(Stat::Ping)]);
        r.Team = number(p.values[int(Stat::Team)]);
        if (r.Team == 1)
            ++build.AxisCount;
        build.roster.append(r);
    }
    return build;
}

bool isOlderLayoutKey(QStringView key) {
    const auto indexed = splitIndexedKey(key);
    return indexed && indexed->first == QLatin1String("player");
}

QString trimBlanks(const QString &name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && name[end - 1] == QLatin1Char(' '))
        --end;
    return name.mid(begin, end - begin);
}
