#include "appsettings.h"

#include "profile.h"
#include "profilelist.h"
#include "storage/recordformat.h"
#include "storage/storedfile.h"
#include "util/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

AppSettings::AppSettings(Profile &profile, ProfileList &list) : m_profile(profile), m_list(list) {}

QString AppSettings::iniPath() const {
    return QDir(m_profile.programFolder()).filePath(QStringLiteral("sentrel.ini"));
}

bool AppSettings::ReadAppSettings() {
    std::optional<QString> name;
    if (const auto bytes = StoredFile::read(iniPath()))
        name = Record::Reader(*bytes).next();
    // The name becomes a path: only a plain profile file name in our folder will do.
    if (name && isProfileFileName(*name)) {
        m_profile.settings().CurrentProfileFile = *name;
        m_profile.LoadProfile(*name);
        return true;
    }

    qCWarning(lcProfiles) << "application settings unreadable, creating Default.cfg";
    m_profile.dialogs()->messageBox(QStringLiteral("Error Reading SENTREL.INI or File Not Found") +
                                        kCrLf + QStringLiteral("Creating Default.cfg"),
                                    QStringLiteral("VARN Error"), Dialogs::Icon::Information);
    // A Default.cfg that is already there is somebody's settings, password included;
    // the list below loads it instead of replacing it with the defaults.
    const QString defaultFile = QStringLiteral("Default.cfg");
    if (!QFileInfo::exists(m_profile.pathOf(defaultFile)))
        m_profile.SaveProfile(defaultFile, false);
    m_profile.settings().CurrentProfileFile = QStringLiteral("default.cfg");
    m_list.ListProfiles();
    write(true);
    return false;
}

bool AppSettings::WriteAppSettings() {
    return write(false);
}

bool AppSettings::write(bool quiet) {
    // With nothing selected there is no profile to name; the file keeps the last one.
    if (m_list.selectedIndex() < 0)
        return true;
    const QString error =
        StoredFile::write(iniPath(), Record::text(m_list.selectedName() + QStringLiteral(".cfg")));
    if (error.isEmpty())
        return true;
    qCWarning(lcProfiles) << "application settings not saved:" << error;
    if (!quiet) {
        m_profile.dialogs()->messageBox(QStringLiteral("Error Writing SENTREL.INI") + kCrLf + error,
                                        QStringLiteral("VARN Error"), Dialogs::Icon::Critical);
    }
    return false;
}
