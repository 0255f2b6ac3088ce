#pragma once

#include <QString>

// True when the proposed server name holds none of \ / : * ? " < > |, the characters no
// file name may hold. An empty name passes; callers decide what an empty name means.
bool ValidateProfileName(const QString &name);

// The server name of a profile file name: the name without its last four characters.
QString serverNameOf(const QString &profileFile);

// True for a profile file name this program may read or write: a non-empty server name
// that ValidateProfileName accepts, followed by ".cfg". Anything else (a path, an empty
// name, the settings file) could reach outside the program's folder or overwrite one of
// its other files.
bool isProfileFileName(const QString &fileName);
