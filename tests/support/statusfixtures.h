#pragma once

// Status query replies for tests: the captured datagrams of real servers and players
// written in the two reply layouts.

#include "status/roster.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace StatusFixtures {

#ifdef SENTREL_CAPTURES
// A datagram of tests/data/captures/, as it arrived (tests that read them are given the
// folder as SENTREL_CAPTURES).
inline QByteArray capture(const QString &name) {
    QFile file(QStringLiteral(SENTREL_CAPTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing capture %s", qPrintable(name));
    return file.readAll();
}
#endif

// A player in the older layout: team, ping, score, deaths, kills, name.
inline QString older(int i, int team, int ping, int score, int deaths, int kills,
                     const QString &name) {
    return QStringLiteral("\\team_%1\\%2\\ping_%1\\%3\\score_%1\\%4\\deaths_%1\\%5\\kills_%1\\%6"
                          "\\player_%1\\%7")
        .arg(i)
        .arg(team)
        .arg(ping)
        .arg(score)
        .arg(deaths)
        .arg(kills)
        .arg(name);
}

// A player in the current layout: keys in alphabetical order.
inline QString keyed(int i, int deaths, int kills, int ping, const QString &name, int score,
                     int team) {
    return QStringLiteral("\\deaths_%1\\%2\\kills_%1\\%3\\ping_%1\\%4\\playername_%1\\%5"
                          "\\score_%1\\%6\\team_%1\\%7")
        .arg(i)
        .arg(deaths)
        .arg(kills)
        .arg(ping)
        .arg(name)
        .arg(score)
        .arg(team);
}

// A roster entry as the status query builds it; address and console id as the lookup
// leaves them.
inline PlayerRecord player(const QString &name, int score, int kills, int deaths, int ping,
                           int team, const QString &address = {}, int id = -1) {
    PlayerRecord p;
    p.Name = name;
    p.Score = score;
    p.Kills = kills;
    p.Deaths = deaths;
    p.Ping = ping;
    p.Team = team;
    p.Address = address;
    p.ConsoleId = id;
    return p;
}

} // namespace StatusFixtures
