#include "simquery.h"

#include "simgame.h"

#include "util/cp1252.h"

#include <cmath>

namespace SimQuery {

namespace {

QString onOff(const SimSettings &s, const char *name, const char *on, const char *off) {
    return QString::fromLatin1(s.number(QString::fromLatin1(name)) != 0 ? on : off);
}

QString percent(const SimSettings &s, const char *name) {
    return SimSettings::formatNumber(s.number(QString::fromLatin1(name)) * 100) + QLatin1Char('%');
}

QString seconds(const SimSettings &s, const char *name) {
    return s.value(QString::fromLatin1(name)) + QLatin1Char('s');
}

QString statusMapName(const SimGame &game) {
    QString name = game.currentMap().name.toLower();
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name;
}

QByteArray pairBytes(const QPair<QString, QString> &pair) {
    return '\\' + Cp1252::encode(pair.first) + '\\' + Cp1252::encode(pair.second);
}

QByteArray joined(const Pairs &pairs) {
    QByteArray out;
    for (const auto &pair : pairs)
        out += pairBytes(pair);
    return out;
}

QByteArray queryIdBytes(quint32 queryId, qsizetype part) {
    return "\\queryid\\" + QByteArray::number(queryId) + '.' + QByteArray::number(part);
}

// Sections go into one datagram while they fit; a section that does not fit starts a
// new datagram and is cut between pairs wherever the datagram fills, so one player's
// keys may end up in two datagrams. This is how the captured replies are cut.
QList<QByteArray> split(const QList<Pairs> &sections, quint32 queryId, bool omitFinal) {
    QList<QByteArray> out;
    QByteArray current;
    auto flush = [&] {
        out.append(current + queryIdBytes(queryId, out.size() + 1));
        current.clear();
    };
    for (const Pairs &section : sections) {
        const QByteArray whole = joined(section);
        if (current.size() + whole.size() <= kBodyLimit) {
            current += whole;
            continue;
        }
        if (!current.isEmpty())
            flush();
        for (const auto &pair : section) {
            const QByteArray bytes = pairBytes(pair);
            if (!current.isEmpty() && current.size() + bytes.size() > kBodyLimit)
                flush();
            current += bytes;
        }
    }
    if (!omitFinal)
        current += "\\final\\";
    flush();
    return out;
}

// The older layout carries the queryid first in every datagram and splits only between
// pairs, so a client that reads every second field back from the end of a datagram
// reads values, never keys.
QList<QByteArray> splitLegacyPlayers(const Pairs &pairs, quint32 queryId, bool omitFinal) {
    QList<QByteArray> out;
    QByteArray current = queryIdBytes(queryId, 1);
    for (const auto &pair : pairs) {
        const QByteArray bytes = pairBytes(pair);
        if (current.size() + bytes.size() > kBodyLimit) {
            out.append(current);
            current = queryIdBytes(queryId, out.size() + 1);
        }
        current += bytes;
    }
    if (!omitFinal)
        current += "\\final\\";
    out.append(current);
    return out;
}

} // namespace

int sectionsOf(QByteArrayView request) {
    if (request.size() > kMaxRequest)
        return 0;
    const QByteArray text(request.data(), request.size());
    if (text.contains("\\status\\"))
        return Basic | Info | Rules | Players;
    int sections = 0;
    if (text.contains("\\basic\\"))
        sections |= Basic;
    if (text.contains("\\info\\"))
        sections |= Info;
    if (text.contains("\\rules\\"))
        sections |= Rules;
    if (text.contains("\\players\\"))
        sections |= Players;
    return sections;
}

Pairs basicPairs(const SimGame &) {
    return {{QStringLiteral("gamename"), QStringLiteral("bfield1942")},
            {QStringLiteral("gamever"), QStringLiteral("v1.61")}};
}

Pairs infoPairs(const SimGame &game) {
    const auto n = [](qint64 v) { return QString::number(v); };
    return {
        {QStringLiteral("averageFPS"), QStringLiteral("0")},
        {QStringLiteral("content_check"), QStringLiteral("0")},
        {QStringLiteral("dedicated"), QStringLiteral("1")},
        {QStringLiteral("gameId"), QStringLiteral("bf1942")},
        {QStringLiteral("gamemode"), QStringLiteral("openplaying")},
        {QStringLiteral("gametype"), game.currentMap().gameType},
        {QStringLiteral("hostname"), game.hostName()},
        {QStringLiteral("hostport"), n(game.gamePort())},
        {QStringLiteral("mapId"), QStringLiteral("BF1942")},
        {QStringLiteral("mapname"), statusMapName(game)},
        {QStringLiteral("maxplayers"), n(game.maxPlayers())},
        {QStringLiteral("numplayers"), n(game.players().size())},
        {QStringLiteral("password"), QStringLiteral("0")},
        {QStringLiteral("reservedslots"), QStringLiteral("0")},
        {QStringLiteral("roundTime"), n(game.roundTime())},
        {QStringLiteral("roundTimeRemain"), n(game.roundTimeRemain())},
        {QStringLiteral("status"), QStringLiteral("4")},
        {QStringLiteral("sv_punkbuster"), QStringLiteral("0")},
        {QStringLiteral("tickets1"), n(game.tickets(1))},
        {QStringLiteral("tickets2"), n(game.tickets(2))},
        {QStringLiteral("unpure_mods"), QString()},
        {QStringLiteral("version"), QStringLiteral("v1.61")},
    };
}

Pairs rulesPairs(const SimGame &game, bool legacy) {
    const SimSettings &s = game.settings();
    const QString minutes =
        SimSettings::formatNumber(std::floor(s.number(QStringLiteral("admin.TimeLimit")) / 60));
    return {
        {QStringLiteral("active_mods"), QStringLiteral("bf1942")},
        {QStringLiteral("allied_team_ratio"), QStringLiteral("1")},
        {QStringLiteral("allow_nose_cam"), onOff(s, "admin.AllowNoseCam", "yes", "no")},
        {QStringLiteral("auto_balance_teams"), onOff(s, "admin.AutoBalanceTeam", "on", "off")},
        {QStringLiteral("axis_team_ratio"), QStringLiteral("1")},
        {QStringLiteral("bandwidth_choke_limit"),
         s.value(QStringLiteral("admin.BandwidthChokeLimit"))},
        {QStringLiteral("content_check"), QStringLiteral("0")},
        {QStringLiteral("cpu"), QStringLiteral("3000")},
        {QStringLiteral("external_view"), onOff(s, "admin.ExternalViews", "on", "off")},
        {QStringLiteral("free_camera"), onOff(s, "game.EnableFreeCamera", "on", "off")},
        {QStringLiteral("game_start_delay"), seconds(s, "admin.DelayBeforeStartingGame")},
        {QStringLiteral("hit_indicator"), QStringLiteral("on")},
        {QStringLiteral("kickback"), percent(s, "admin.Kickback")},
        {QStringLiteral("kickback_on_splash"), percent(s, "admin.KickbackOnSplash")},
        {QStringLiteral("name_tag_distance"), QStringLiteral("100")},
        {QStringLiteral("name_tag_distance_scope"), QStringLiteral("300")},
        {legacy ? QStringLiteral("Number Of Rounds") : QStringLiteral("number_of_rounds"),
         s.value(QStringLiteral("admin.SetNrOfRounds"))},
        {QStringLiteral("soldier_friendly_fire"), percent(s, "admin.soldierFFRatio")},
        {QStringLiteral("soldier_friendly_fire_on_splash"),
         percent(s, "admin.SoldierFFRatioOnSplash")},
        {QStringLiteral("spawn_delay"), seconds(s, "admin.SpawnWaveTime")},
        {QStringLiteral("spawn_wave_time"), seconds(s, "admin.TimeToNextWave")},
        {QStringLiteral("sv_punkbuster"), QStringLiteral("0")},
        {QStringLiteral("ticket_ratio"), percent(s, "admin.SetTicketRatio")},
        {QStringLiteral("time_limit"), minutes},
        {QStringLiteral("tk_mode"), onOff(s, "admin.tkPunishMode", "forgive", "punish")},
        {QStringLiteral("unpure_mods"), QString()},
        {QStringLiteral("vehicle_friendly_fire"), percent(s, "admin.VehicleFFRatio")},
        {QStringLiteral("vehicle_friendly_fire_on_splash"),
         percent(s, "admin.VehicleFFRatioOnSplash")},
    };
}

namespace {

QList<SimPlayer> allSlots(const SimGame &game) {
    return game.players() + game.staleSlots();
}

} // namespace

Pairs playersPairs(const SimGame &game) {
    Pairs pairs;
    const QList<SimPlayer> all = allSlots(game);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SimPlayer &p = all[i];
        const QString n = QString::number(i);
        pairs.append({QStringLiteral("deaths_") + n, QString::number(p.deaths)});
        pairs.append({QStringLiteral("kills_") + n, QString::number(p.kills)});
        pairs.append({QStringLiteral("ping_") + n, QString::number(p.ping)});
        pairs.append({QStringLiteral("playername_") + n, p.name});
        pairs.append({QStringLiteral("score_") + n, QString::number(p.score)});
        pairs.append({QStringLiteral("team_") + n, QString::number(p.team)});
    }
    pairs.append({QStringLiteral("teamname_0"), QStringLiteral("axis")});
    pairs.append({QStringLiteral("teamname_1"), QStringLiteral("allied")});
    return pairs;
}

Pairs legacyInfoPairs(const SimGame &game) {
    const auto n = [](qint64 v) { return QString::number(v); };
    return {
        {QStringLiteral("hostname"), game.hostName()},
        {QStringLiteral("hostport"), n(game.gamePort())},
        {QStringLiteral("mapname"), statusMapName(game)},
        {QStringLiteral("gametype"), game.currentMap().gameType},
        {QStringLiteral("gamemode"), QStringLiteral("openplaying")},
        {QStringLiteral("numplayers"), n(game.players().size())},
        {QStringLiteral("maxplayers"), n(game.maxPlayers())},
        {QStringLiteral("password"), QStringLiteral("0")},
        {QStringLiteral("version"), QStringLiteral("v1.61")},
        {QStringLiteral("roundTimeRemain"), n(game.roundTimeRemain())},
        {QStringLiteral("tickets1"), n(game.tickets(1))},
        {QStringLiteral("tickets2"), n(game.tickets(2))},
    };
}

Pairs legacyPlayersPairs(const SimGame &game) {
    Pairs pairs;
    const QList<SimPlayer> all = allSlots(game);
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const SimPlayer &p = all[i];
        const QString n = QString::number(i);
        pairs.append({QStringLiteral("team_") + n, QString::number(p.team)});
        pairs.append({QStringLiteral("ping_") + n, QString::number(p.ping)});
        pairs.append({QStringLiteral("score_") + n, QString::number(p.score)});
        pairs.append({QStringLiteral("deaths_") + n, QString::number(p.deaths)});
        pairs.append({QStringLiteral("kills_") + n, QString::number(p.kills)});
        pairs.append({QStringLiteral("player_") + n, p.name});
    }
    return pairs;
}

QList<QByteArray> reply(const SimGame &game, QByteArrayView request, quint32 queryId,
                        Options options) {
    const int sections = sectionsOf(request);
    if (sections == 0)
        return {};
    if (options.legacy) {
        // Twelve pairs, final, queryid and a closing backslash: exactly 30 fields when
        // split at backslashes, the count the older clients wait for.
        if (sections == Info) {
            QByteArray d = joined(legacyInfoPairs(game));
            if (!options.omitFinal)
                d += "\\final\\";
            return {d + queryIdBytes(queryId, 1) + '\\'};
        }
        if (sections == Players)
            return splitLegacyPlayers(legacyPlayersPairs(game), queryId, options.omitFinal);
        if (sections == Rules)
            return split({rulesPairs(game, true)}, queryId, options.omitFinal);
    }
    QList<Pairs> parts;
    if (sections & Basic)
        parts.append(basicPairs(game));
    if (sections & Info)
        parts.append(infoPairs(game));
    if (sections & Rules)
        parts.append(rulesPairs(game));
    if (sections & Players)
        parts.append(playersPairs(game));
    return split(parts, queryId, options.omitFinal);
}

} // namespace SimQuery
