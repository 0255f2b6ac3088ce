/*
 * Decides whether the local game can join the monitored server and starts it with join arguments.
 * ReadGameDirectory asks the desktop for the game folder, giving an empty text when there is no
 * desktop. JoinGame uses that folder and the server's player counts, reporting problems in message
 * boxes before anything starts.
 */
#include "gamelauncher.h"

#include "util/desktop.h"
#include "util/dialogs.h"
#include "util/environment.h"

namespace GameLauncher {

namespace {

const QString JoinPrefix = QStringLiteral(" +restart 1 +joinServer ");

} // namespace

QString ReadGameDirectory(const Environment &env) {
    return env.desktop ? env.desktop->readGameDirectory() : QString();
}

QString JoinParameters(const QString &address, const QString &gamePort) {
    return JoinPrefix + address + QLatin1Char(':') + gamePort;
}

QStringList JoinArguments(const QString &address, const QString &gamePort) {
    return {QStringLiteral("+restart"), QStringLiteral("1"), QStringLiteral("+joinServer"),
            address + QLatin1Char(':') + gamePort};
}

Outcome JoinGame(const Environment &env, const QString &gameDirectory, const QString &address,
                 const QString &gamePort, int numPlayers, int maxPlayers) {
    if (gameDirectory.isEmpty()) {
        env.dialogs->messageBox(QStringLiteral("Cannot Find BF1942.EXE\r\n"
                                               "Make sure the game is installed."),
                                QStringLiteral("VARN - Error"), Dialogs::Icon::Information);
        return Outcome::NotInstalled;
    }
    // Only equal counts mean full, so 0 of 0 also refuses. For example, 31 of 32 starts the game
    // and 32 of 32 does not.
    if (numPlayers == maxPlayers) {
        env.dialogs->messageBox(QStringLiteral("Kick a Player then Join."),
                                QStringLiteral("Server is Full"), Dialogs::Icon::Information);
        return Outcome::ServerFull;
    }
    // The program path is the folder plus a backslash and ProgramFile, and the game starts with
    // its own folder as the working directory.
    env.desktop->startProgram(gameDirectory + QLatin1Char('\\') + ProgramFile,
                              JoinArguments(address, gamePort), gameDirectory);
    return Outcome::Started;
}

} // namespace GameLauncher
