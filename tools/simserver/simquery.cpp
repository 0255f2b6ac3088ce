/*
 * Builds status-query replies, as backslash-separated key/value datagrams, from the state of a
 * SimGame. reply() reads which sections the request names and builds each as a PairList: a byte
 * buffer plus the offset where every pair starts, so the buffer can later be cut between pairs.
 * split() then packs the sections into datagrams and tags each with the queryid and a part number.
 * In the legacy layout, a request for exactly the info, players or rules section gets its own
 * shape, and any other request falls back to the newer layout. Player rows list the real players
 * first, then the stale slots.
 */
#include "simquery.h"

#include "simgame.h"

#include "util/cp1252.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace SimQuery {

// Records the offset of each pair's leading backslash before appending, so every entry of starts
// marks a boundary that split() can cut at. Key and value are copied in as given, without
// escaping.
void PairList::add(QByteArrayView key, QByteArrayView value) {
    starts.append(bytes.size());
    bytes.append('\\');
    bytes.append(key);
    bytes.append('\\');
    bytes.append(value);
}

// Text values go through Cp1252::encode before being stored; keys are already bytes.
void PairList::addText(QByteArrayView key, const QString &value) {
    add(key, QByteArrayView(Cp1252::encode(value)));
}

void PairList::addNumber(QByteArrayView key, qint64 value) {
    add(key, QByteArrayView(QByteArray::number(value)));
}

// Returns pair i with its leading backslash, running up to the next start or, for the last pair,
// to the end of bytes. i must be a valid index into starts.
QByteArrayView PairList::pair(qsizetype i) const {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
    return QByteArrayView(bytes).sliced(starts[i], end - starts[i]);
}

namespace {

// Any non-zero value of the setting gives the on text.
QByteArray onOff(const SimSettings &s, const char *name, const char *on, const char *off) {
    return s.number(QString::fromLatin1(name)) != 0 ? on : off;
}

// The setting is multiplied by 100 before formatting, so a ratio of 0.5 is formatted from 50 and
// then followed by a percent sign.
QString percent(const SimSettings &s, const char *name) {
    return SimSettings::formatNumber(s.number(QString::fromLatin1(name)) * 100) + QLatin1Char('%');
}

// Uses the setting's text as stored, with an s appended.
QString seconds(const SimSettings &s, const char *name) {
    return s.value(QString::fromLatin1(name)) + QLatin1Char('s');
}

// Gives the rotation name in lower case with underscores as blanks, so Some_Map becomes some map.
QString statusMapName(const SimGame &game) {
    QString name = game.currentMap().name.toLower();
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name;
}

// Part numbers count from 1: queryId 7 and part 2 give \queryid\7.2.
QByteArray queryIdBytes(quint32 queryId, qsizetype part) {
    return "\\queryid\\" + QByteArray::number(queryId) + '.' + QByteArray::number(part);
}

// Sections go into one datagram while they fit; a section that does not fit starts a
// new datagram and is cut between pairs wherever the datagram fills, so one player's
// keys may end up in two datagrams. This is how the captured replies are cut.
QList<QByteArray> split(const QList<PairList> &sections, quint32 queryId, bool omitFinal) {
    QList<QByteArray> out;
    QByteArray current;
    current.reserve(kDatagramLimit);
    // Closes the datagram being filled. Its part number is one more than the count of datagrams
    // already closed, and the queryid goes last, after any final key.
    auto flush = [&] {
        current += queryIdBytes(queryId, out.size() + 1);
        out.append(current);
        current.clear();
        current.reserve(kDatagramLimit);
    };
    for (const PairList &section : sections) {
        // A whole section that fits into what is left below the body limit is appended without
        // splitting.
        if (current.size() + section.bytes.size() <= kBodyLimit) {
            current += section.bytes;
            continue;
        }
        // Otherwise the partly filled datagram is closed first. The section then starts a fresh
        // datagram and is cut only if it alone exceeds the limit.
        if (!current.isEmpty())
            flush();
        for (qsizetype i = 0; i < section.starts.size(); ++i) {
            const QByteArrayView pair = section.pair(i);
            // The empty check means an empty datagram is never flushed; a lone pair bigger than
            // the limit is still added whole.
            if (!current.isEmpty() && current.size() + pair.size() > kBodyLimit)
                flush();
            current += pair;
        }
    }
    // The final key goes only into the last datagram, ahead of its queryid. The last flush runs
    // unconditionally, so there is always at least one datagram.
    if (!omitFinal)
        current += "\\final\\";
    flush();
    return out;
}

// The older layout carries the queryid first in every datagram and splits only between
// pairs, so a client that reads every second field back from the end of a datagram
// reads values, never keys.
QList<QByteArray> splitLegacyPlayers(const PairList &section, quint32 queryId, bool omitFinal) {
    QList<QByteArray> out;
    // Each datagram begins with its queryid, so the body limit here counts the queryid too. A new
    // datagram opens before the pair that would overflow the current one.
    QByteArray current = queryIdBytes(queryId, 1);
    for (qsizetype i = 0; i < section.starts.size(); ++i) {
        const QByteArrayView pair = section.pair(i);
        if (current.size() + pair.size() > kBodyLimit) {
            out.append(current);
            current = queryIdBytes(queryId, out.size() + 1);
        }
        current += pair;
    }
    // Unlike split(), no queryid is appended at the end. The last datagram ends with the final
    // key, or with its last pair when omitFinal is set.
    if (!omitFinal)
        current += "\\final\\";
    out.append(current);
    return out;
}

// Real players come first, in slot order, then the stale slots. Stale rows therefore take the
// highest indexes, while numplayers counts only the real players.
QList<SimPlayer> allSlots(const SimGame &game) {
    return game.players() + game.staleSlots();
}

// "deaths_" and 12 make "deaths_12", without a trip to the heap.
class Indexed {
public:
    // The key is copied without its terminator and the decimal index is written right after it, so
    // key length plus digits must fit the 40-byte buffer. The view from the conversion points into
    // this object; as a temporary inside an add call, it lives until add has copied the bytes.
    Indexed(const char *key, qsizetype i) {
        const std::size_t n = std::strlen(key);
        std::memcpy(m_text, key, n);
        m_size = std::to_chars(m_text + n, m_text + sizeof m_text, i).ptr - m_text;
    }
    operator QByteArrayView() const { return QByteArrayView(m_text, m_size); }

private:
    char m_text[40];
    qsizetype m_size;
};

} // namespace

int sectionsOf(QByteArrayView request) {
    if (request.size() > kMaxRequest)
        return 0;
    if (request.contains("\\status\\"))
        return Basic | Info | Rules | Players;
    int sections = 0;
    if (request.contains("\\basic\\"))
        sections |= Basic;
    if (request.contains("\\info\\"))
        sections |= Info;
    if (request.contains("\\rules\\"))
        sections |= Rules;
    if (request.contains("\\players\\"))
        sections |= Players;
    return sections;
}

// Returns fixed values; the game is not consulted.
PairList basicSection(const SimGame &) {
    PairList s;
    s.add("gamename", "bfield1942");
    s.add("gamever", "v1.61");
    return s;
}

PairList infoSection(const SimGame &game) {
    PairList s;
    s.add("averageFPS", "0");
    s.add("content_check", "0");
    s.add("dedicated", "1");
    s.add("gameId", "bf1942");
    s.add("gamemode", "openplaying");
    s.addText("gametype", game.currentMap().gameType);
    s.addText("hostname", game.hostName());
    s.addNumber("hostport", game.gamePort());
    s.add("mapId", "BF1942");
    s.addText("mapname", statusMapName(game));
    s.addNumber("maxplayers", game.maxPlayers());
    // numplayers counts only the real players, not the stale slots that the players section also
    // lists.
    s.addNumber("numplayers", game.players().size());
    s.add("password", "0");
    s.add("reservedslots", "0");
    s.addNumber("roundTime", game.roundTime());
    s.addNumber("roundTimeRemain", game.roundTimeRemain());
    s.add("status", "4");
    s.add("sv_punkbuster", "0");
    s.addNumber("tickets1", game.tickets(1));
    s.addNumber("tickets2", game.tickets(2));
    s.add("unpure_mods", "");
    s.add("version", "v1.61");
    return s;
}

PairList rulesSection(const SimGame &game, bool legacy) {
    const SimSettings &v = game.settings();
    PairList s;
    s.add("active_mods", "bf1942");
    s.add("allied_team_ratio", "1");
    s.add("allow_nose_cam", onOff(v, "admin.AllowNoseCam", "yes", "no"));
    s.add("auto_balance_teams", onOff(v, "admin.AutoBalanceTeam", "on", "off"));
    s.add("axis_team_ratio", "1");
    s.addText("bandwidth_choke_limit", v.value(QStringLiteral("admin.BandwidthChokeLimit")));
    s.add("content_check", "0");
    s.add("cpu", "3000");
    s.add("external_view", onOff(v, "admin.ExternalViews", "on", "off"));
    s.add("free_camera", onOff(v, "game.EnableFreeCamera", "on", "off"));
    s.addText("game_start_delay", seconds(v, "admin.DelayBeforeStartingGame"));
    s.add("hit_indicator", "on");
    s.addText("kickback", percent(v, "admin.Kickback"));
    s.addText("kickback_on_splash", percent(v, "admin.KickbackOnSplash"));
    s.add("name_tag_distance", "100");
    s.add("name_tag_distance_scope", "300");
    // The legacy layout names this key Number Of Rounds, with the blanks.
    s.addText(legacy ? "Number Of Rounds" : "number_of_rounds",
              v.value(QStringLiteral("admin.SetNrOfRounds")));
    s.addText("soldier_friendly_fire", percent(v, "admin.soldierFFRatio"));
    s.addText("soldier_friendly_fire_on_splash", percent(v, "admin.SoldierFFRatioOnSplash"));
    s.addText("spawn_delay", seconds(v, "admin.SpawnWaveTime"));
    s.addText("spawn_wave_time", seconds(v, "admin.TimeToNextWave"));
    s.add("sv_punkbuster", "0");
    s.addText("ticket_ratio", percent(v, "admin.SetTicketRatio"));
    // time_limit is given in whole minutes, rounded down: a limit of 1500 seconds reports 25, and
    // 90 reports 1.
    s.addNumber("time_limit", qint64(std::floor(v.number(QStringLiteral("admin.TimeLimit")) / 60)));
    s.add("tk_mode", onOff(v, "admin.tkPunishMode", "forgive", "punish"));
    s.add("unpure_mods", "");
    s.addText("vehicle_friendly_fire", percent(v, "admin.VehicleFFRatio"));
    s.addText("vehicle_friendly_fire_on_splash", percent(v, "admin.VehicleFFRatioOnSplash"));
    return s;
}

PairList playersSection(const SimGame &game) {
    PairList s;
    const QList<SimPlayer> all = allSlots(game);
    // The reservation is only a size estimate per player and does not change the output.
    s.bytes.reserve(all.size() * 100 + 64);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SimPlayer &p = all[i];
        s.addNumber(Indexed("deaths_", i), p.deaths);
        s.addNumber(Indexed("kills_", i), p.kills);
        s.addNumber(Indexed("ping_", i), p.ping);
        s.addText(Indexed("playername_", i), p.name);
        s.addNumber(Indexed("score_", i), p.score);
        s.addNumber(Indexed("team_", i), p.team);
    }
    // Team names follow all player rows and are indexed 0 for axis and 1 for allied, while team_
    // values use 1 and 2.
    s.add("teamname_0", "axis");
    s.add("teamname_1", "allied");
    return s;
}

PairList legacyInfoSection(const SimGame &game) {
    PairList s;
    s.addText("hostname", game.hostName());
    s.addNumber("hostport", game.gamePort());
    s.addText("mapname", statusMapName(game));
    s.addText("gametype", game.currentMap().gameType);
    s.add("gamemode", "openplaying");
    s.addNumber("numplayers", game.players().size());
    s.addNumber("maxplayers", game.maxPlayers());
    s.add("password", "0");
    s.add("version", "v1.61");
    s.addNumber("roundTimeRemain", game.roundTimeRemain());
    s.addNumber("tickets1", game.tickets(1));
    s.addNumber("tickets2", game.tickets(2));
    return s;
}

PairList legacyPlayersSection(const SimGame &game) {
    PairList s;
    const QList<SimPlayer> all = allSlots(game);
    // Rows run from the last slot to the first but keep their slot index in the keys. Each row
    // ends with player_ rather than playername_.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const SimPlayer &p = all[i];
        s.addNumber(Indexed("team_", i), p.team);
        s.addNumber(Indexed("ping_", i), p.ping);
        s.addNumber(Indexed("score_", i), p.score);
        s.addNumber(Indexed("deaths_", i), p.deaths);
        s.addNumber(Indexed("kills_", i), p.kills);
        s.addText(Indexed("player_", i), p.name);
    }
    return s;
}

QList<QByteArray> reply(const SimGame &game, QByteArrayView request, quint32 queryId,
                        Options options) {
    // A request naming no known section, or one that is too long, gets no datagrams.
    const int sections = sectionsOf(request);
    if (sections == 0)
        return {};
    if (options.legacy) {
        // Twelve pairs, final, queryid and a closing backslash: exactly 30 fields when
        // split at backslashes, the count the older clients wait for.
        if (sections == Info) {
            QByteArray d = legacyInfoSection(game).bytes;
            if (!options.omitFinal)
                d += "\\final\\";
            return {d + queryIdBytes(queryId, 1) + '\\'};
        }
        if (sections == Players)
            return splitLegacyPlayers(legacyPlayersSection(game), queryId, options.omitFinal);
        // Legacy rules use the common splitter, with only the legacy key name for the number of
        // rounds.
        if (sections == Rules)
            return split({rulesSection(game, true)}, queryId, options.omitFinal);
    }
    // Sections are built in a fixed order, whatever their order in the request.
    QList<PairList> parts;
    if (sections & Basic)
        parts.append(basicSection(game));
    if (sections & Info)
        parts.append(infoSection(game));
    if (sections & Rules)
        parts.append(rulesSection(game));
    if (sections & Players)
        parts.append(playersSection(game));
    return split(parts, queryId, options.omitFinal);
}

} // namespace SimQuery
