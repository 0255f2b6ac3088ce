#pragma once

#include <QStringList>

// sentrel-cli console: sends commands to a game server's remote console and prints the
// replies. Exit status: 0 every reply arrived; 1 usage error; 2 no connection, no session
// key, or the connection closed or went silent before the log-in was answered; 3 log-in
// refused; 4 a reply did not arrive or was cut off; 5 a reply was the server's error text.
int runConsoleCommand(const QStringList &arguments);
