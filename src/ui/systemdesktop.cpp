/*
 * Implements the desktop seam with Qt's desktop services and detached processes, and finds the
 * game folder in a registry. On Windows, readGameDirectory reads the installer's value from the
 * real registry. On Linux it reads the Wine prefix's system.reg as text and looks under both the
 * plain key and its Wow6432Node twin. On Linux, startProgram also runs Windows programs through
 * wine, with the working folder turned into a Unix path inside the prefix. winePrefix serves both
 * Linux paths.
 */
#include "systemdesktop.h"

#include "gamelauncher.h"
#include "wineregistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>

namespace {

// A prefix's system.reg is a few megabytes; anything far larger is not one.
[[maybe_unused]] constexpr qint64 MaxRegistryFileSize = 256 * 1024 * 1024;

[[maybe_unused]] bool isWindowsProgram(const QString &program) {
    // A ':' as the second character marks a drive-letter path such as "C:\x"; otherwise only an
    // .exe suffix, in any letter case, counts.
    const bool driveLetter = program.size() > 1 && program.at(1) == QLatin1Char(':');
    return driveLetter || program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

} // namespace

bool SystemDesktop::openUrl(const QString &url) {
    return QDesktopServices::openUrl(QUrl(url));
}

bool SystemDesktop::openFile(const QString &path) {
    // Only an existing regular file is passed on; a folder or a missing path returns false without
    // asking the desktop.
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SystemDesktop::startProgram(const QString &program, const QStringList &arguments,
                                 const QString &workingFolder) {
#if defined(Q_OS_LINUX)
    if (isWindowsProgram(program)) {
        const QString prefix = winePrefix();
        // wine gets the program as its first argument, followed by the caller's arguments.
        return QProcess::startDetached(QStringLiteral("wine"), QStringList{program} + arguments,
                                       WineRegistry::unixPath(prefix, workingFolder));
    }
#endif
    return QProcess::startDetached(program, arguments, workingFolder);
}

QString SystemDesktop::readGameDirectory() {
#if defined(Q_OS_WIN)
    // The loop stops at the first non-empty value, so the 32-bit view's entry wins over the 64-bit
    // one.
    for (const auto format : {QSettings::Registry32Format, QSettings::Registry64Format}) {
        QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\") + GameLauncher::RegistryKey, format);
        const QString value = key.value(GameLauncher::RegistryValue).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
#elif defined(Q_OS_LINUX)
    QFile file(winePrefix() + QStringLiteral("/system.reg"));
    // A missing file reports size 0 and then fails to open, so it also yields an empty folder.
    if (file.size() > MaxRegistryFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    // Wine writes the file in ASCII with escapes for everything else.
    const QString text = QString::fromLatin1(file.readAll());
    const QString key = GameLauncher::RegistryKey;
    QString wow64 = key;
    // The first eight characters are replaced, so a key "SOFTWARE\A" becomes
    // "SOFTWARE\Wow6432Node\A", where a 32-bit installer's value lands in a 64-bit prefix.
    wow64.replace(0, int(qstrlen("SOFTWARE")), QStringLiteral("SOFTWARE\\Wow6432Node"));
    return WineRegistry::readString(text, QStringList{key, wow64}, GameLauncher::RegistryValue);
#else
    return {};
#endif
}

QString SystemDesktop::winePrefix() {
    const QString configured = qEnvironmentVariable("WINEPREFIX");
    // An unset or empty WINEPREFIX falls back to ~/.wine in the home folder.
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : configured;
}
