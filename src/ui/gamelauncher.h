#pragma once

#include <QString>
#include <QStringList>

struct Environment;

// Starting the local game so that it joins the monitored server.
namespace GameLauncher {

// Where the game's installer records its folder: HKEY_LOCAL_MACHINE, this key, this value.
inline const QString RegistryKey = QStringLiteral("SOFTWARE\\EA GAMES\\Battlefield 1942");
inline const QString RegistryValue = QStringLiteral("gamedir");
inline const QString ProgramFile = QStringLiteral("BF1942.exe");

enum class Outcome { NotInstalled, ServerFull, Started };

// The game's folder as the desktop finds it, or an empty text; never fails.
QString ReadGameDirectory(const Environment &env);

// The game's command-line parameters: " +restart 1 +joinServer " address ":" port.
QString JoinParameters(const QString &address, const QString &gamePort);
// The same parameters as separate arguments. The address and port stay one argument
// whatever they hold, so that text typed into the fields cannot add arguments of its own.
QStringList JoinArguments(const QString &address, const QString &gamePort);

// Reports a missing game or a full server in a message box; otherwise starts the game
// from its folder. The start's own result is not examined.
Outcome JoinGame(const Environment &env, const QString &gameDirectory, const QString &address,
                 const QString &gamePort, int numPlayers, int maxPlayers);

} // namespace GameLauncher
