#pragma once

// The practice server as the tests meet it: a server of fixed players that knows the
// user "admin" with the password "s3cret", a console session aimed at it, and the list of
// commands it received.

#include "console/bfcp.h"
#include "simserver.h"

#include <QHostAddress>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>

namespace Practice {

inline const QString kUser = QStringLiteral("admin");
inline const QString kPassword = QStringLiteral("s3cret");

// Players that neither come, go nor change, so that every run sees the same server.
inline SimConfig config(int players, quint64 seed = SimConfig().seed) {
    SimConfig c;
    c.players = players;
    c.isStatic = true;
    c.seed = seed;
    c.user = kUser;
    c.password = kPassword;
    return c;
}

// Collects every command the server receives, in order, into commands.
inline void recordCommands(SimServer &sim, QStringList &commands) {
    QObject::connect(&sim, &SimServer::commandReceived,
                     [&commands](const QString &, const QString &command) { commands << command; });
}

// Aims a session at a practice server on host; the port comes when the server listens. A
// silent server costs one wait per attempt: a short wait limit keeps that small.
inline void aim(BFCP &session, const QHostAddress &host, std::chrono::milliseconds waitLimit) {
    session.setWaitLimit(waitLimit);
    session.setHostname(host.toString());
    session.setUsername(kUser);
    session.setPassword(kPassword);
}

// Starts the server on host and logs the aimed session in; false when either fails.
inline bool open(SimServer &sim, BFCP &session, const QHostAddress &host) {
    if (!sim.start(host, 0, 0))
        return false;
    session.setPort(sim.consolePort());
    return QCoro::waitFor(session.Connect()) && QCoro::waitFor(session.Login());
}

} // namespace Practice
