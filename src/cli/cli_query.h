#pragma once

#include <QStringList>

// sentrel-cli query: asks game servers' status queries for their info and players, the
// way the program does, and prints the server name, map, player counts and one line
// per player. Several servers are asked at once and printed one block each, in the
// order given.
//
// Exit status with one server: 0 a complete reply arrived; 1 usage error; 2 the host
// name is not known, or no complete reply within 3 seconds (or the time given with
// --wait). With several: 0 every server replied, 2 none did, 3 some did and some not.
int runQueryCommand(const QStringList &arguments);
