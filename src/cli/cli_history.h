#pragma once

#include <QStringList>

// sentrel-cli history: prints the record of player actions that the program keeps in its
// folder, one tab-separated line per action, oldest first. Exit status: 0 printed (also
// when no action matched); 1 usage error; 2 there is no record, or it cannot be read.
int runHistoryCommand(const QStringList &arguments);
