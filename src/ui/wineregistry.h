#pragma once

#include <QString>
#include <QStringList>

// Reading the Windows registry that Wine keeps as text files in a prefix (system.reg for
// HKEY_LOCAL_MACHINE), and mapping a Windows path of that prefix to a Unix one. Pure
// functions: the files are read by the caller.
namespace WineRegistry {

// The value named valueName (case ignored) of the key keyPath ("Software\\EA GAMES\\...",
// relative to the file's root, case ignored) in the text of a .reg file; an empty text
// when the key or value is missing, is not a string, or the text is not a registry file.
QString readString(const QString &regText, const QString &keyPath, const QString &valueName);

// The same, trying each key in turn; the first one found wins.
QString readString(const QString &regText, const QStringList &keyPaths, const QString &valueName);

// "C:\Program Files\Game" in the prefix /home/u/.wine gives
// "/home/u/.wine/dosdevices/c:/Program Files/Game". A path without a drive letter comes
// back unchanged.
QString unixPath(const QString &prefix, const QString &windowsPath);

} // namespace WineRegistry
