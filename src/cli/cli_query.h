#pragma once

#include <QStringList>

// sentrel-cli query: asks a game server's status query for its info and players, the
// way the program does, and prints the server name, map, player counts and one line
// per player. Exit status: 0 a complete reply arrived; 1 usage error; 2 the host name is
// not known, or no complete reply within 3 seconds (or the time given with --wait).
int runQueryCommand(const QStringList &arguments);
