/*
 * Checks proposed server names against the characters file names cannot hold, and turns profile
 * file names into server names by dropping their extension.
 */
#include "profilename.h"

#include "util/strutil.h"

bool ValidateProfileName(const QString &name) {
    for (const QChar c : QStringLiteral("\\/:*?\"<>|")) {
        if (name.contains(c))
            return false;
    }
    return true;
}

QString serverNameOf(const QString &profileFile) {
    return Str::DropRight(profileFile, 4);
}

bool isProfileFileName(const QString &fileName) {
    if (!fileName.endsWith(QLatin1String(".cfg"), Qt::CaseInsensitive))
        return false;
    const QString server = serverNameOf(fileName);
    // Accepts "A.CFG" as well; the exact-case ".cfg" test is left to ListProfiles.
    return !server.isEmpty() && ValidateProfileName(server) && !server.contains(QChar(0));
}
