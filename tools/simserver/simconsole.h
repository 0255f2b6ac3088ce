#pragma once

#include <QString>

class SimGame;

// The practice server's console commands. Each command line gives the text the server
// prints; on the wire that text is followed by one NUL, so a command that prints
// nothing answers with the NUL alone. Command names are case-insensitive.
namespace SimConsole {

// Runs one command line (terminators already removed) against the game.
QString execute(SimGame &game, const QString &line);

// The server's two-line error form: "Error  (1): <line>" LF "Error : <message>" LF.
QString errorText(const QString &line, const QString &message);

// The reply texts, for tests and for the README.
QString listPlayers(const SimGame &game);
QString listMaps(const SimGame &game);
QString listBans(const SimGame &game);

inline constexpr char kUnknown[] = "Unknown object or method!";
inline constexpr char kWrongSyntax[] = "Wrong syntax!";
inline constexpr char kPlayerNotFound[] = "Player not found!";
inline constexpr char kMapNotFound[] = "Map not found!";
QString tooFew(int min);
QString tooMany(int max);

} // namespace SimConsole
