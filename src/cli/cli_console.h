#pragma once

#include <QStringList>

// sentrel-cli console: sends commands to a game server's remote console and prints the
// replies. Exit status: 0 every reply arrived; 1 usage error; 2 no connection or no
// session key; 3 log-in refused; 4 a reply did not arrive.
int runConsoleCommand(const QStringList &arguments);
