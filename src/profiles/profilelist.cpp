#include "profilelist.h"

#include "automsg/automsgfile.h"
#include "storage/storedfile.h"
#include "util/dialogs.h"

#include <QDir>
#include <QFile>

namespace {
const QString kCfg = QStringLiteral(".cfg");
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

ProfileList::ProfileList(Profile &profile, QObject *parent) : QObject(parent), m_profile(profile) {}

QString ProfileList::selectedName() const {
    return m_selected >= 0 ? m_entries[m_selected] : QString();
}

QString ProfileList::fileOf(const QString &serverName, const QString &extension) const {
    return QDir(m_profile.programFolder()).filePath(serverName + extension);
}

void ProfileList::ListProfiles(const QString & /*unused*/) {
    // Sorted as a file list shows them; hidden files too, since a leading dot hides
    // nothing on the systems the profiles come from.
    const QStringList files =
        QDir(m_profile.programFolder())
            .entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    const QString current = serverNameOf(m_profile.settings().CurrentProfileFile);
    m_entries.clear();
    int exact = -1;
    int caseless = -1;
    for (const QString &file : files) {
        // Only exactly ".cfg": "C.CFG" is not a profile.
        if (!file.endsWith(kCfg, Qt::CaseSensitive) || !isProfileFileName(file))
            continue;
        const QString server = serverNameOf(file);
        if (exact < 0 && server == current)
            exact = int(m_entries.size());
        if (caseless < 0 && server.compare(current, Qt::CaseInsensitive) == 0)
            caseless = int(m_entries.size());
        m_entries.append(server);
    }

    if (m_entries.isEmpty()) {
        m_selected = -1;
        emit listChanged();
        return;
    }
    const bool currentFound = exact >= 0 || caseless >= 0;
    m_selected = exact >= 0 ? exact : (caseless >= 0 ? caseless : 0);
    emit listChanged();
    // Showing the Options tab refills the list; loading the profile that stays selected
    // would throw away edits not saved yet.
    if (currentFound && m_profile.settings().OptionsChanged) {
        m_profile.settings().CurrentProfileFile = m_entries[m_selected] + kCfg;
        return;
    }
    Combo1_Click(m_selected);
}

void ProfileList::Combo1_Click(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    m_selected = index;
    m_profile.settings().CurrentProfileFile = m_entries[index] + kCfg;
    m_profile.LoadProfile(m_profile.settings().CurrentProfileFile);
    emit profileSelected(index);
}

void ProfileList::Combo1_Scroll() {
    const QString current = m_profile.settings().CurrentProfileFile;
    if (isProfileFileName(current))
        m_profile.SaveProfile(current, false);
}

void ProfileList::cmdServer_Click(int index) {
    if (index == 0)
        AddServer();
    else if (index == 1)
        DeleteServer();
}

bool ProfileList::AddServer() {
    Dialogs *dialogs = m_profile.dialogs();
    const auto answer = dialogs->inputBox(QStringLiteral("Enter a Server Name"),
                                          QStringLiteral("Add A New Server"));
    // An empty name is what a cancelled box gives; it names no server.
    if (!answer || answer->isEmpty())
        return false;
    const QString name = *answer;

    if (!ValidateProfileName(name)) {
        dialogs->messageBox(QStringLiteral("Illegal Characters.  Filenames cannot use: ") +
                                QStringLiteral("\\/:*?<>|") + QChar(u'"'),
                            QStringLiteral("VARN Sentrel Error"), Dialogs::Icon::Critical);
        return false;
    }
    for (const QString &entry : std::as_const(m_entries)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            dialogs->messageBox(QStringLiteral("Name Already in Use. Please use a different name."),
                                QStringLiteral("VARN - Error"), Dialogs::Icon::None);
            return false;
        }
    }

    ActiveSettings &settings = m_profile.settings();
    const ProfileFields previousFields = m_profile.fields();
    const QString previousFile = settings.CurrentProfileFile;

    const QString autoMsgPath = AutoMsgFile::pathFor(m_profile.programFolder(), name);
    settings.CurrentProfileFile = name + kCfg;
    ProfileFields fields = previousFields;
    fields.txtOptions[0] = QStringLiteral("0.0.0.0");
    fields.txtOptions[1] = QStringLiteral("username");
    fields.txtOptions[2] = kPlaceholderPassword;
    fields.txtOptions[5] = QStringLiteral("4711");
    m_profile.setFields(fields);
    if (!m_profile.SaveProfile(settings.CurrentProfileFile, false)) {
        // Nothing was created: the list stays on the server shown before.
        settings.CurrentProfileFile = previousFile;
        m_profile.setFields(previousFields);
        return false;
    }

    // The auto messages follow the server the list selects, so the new server's file is
    // there before the list selects it.
    const QString error = AutoMsgFile::save(autoMsgPath, AutoMsgFile::defaultMessages());
    if (!error.isEmpty()) {
        dialogs->messageBox(QStringLiteral("Error Saving ") + name + QStringLiteral(".varn") +
                                kCrLf + error,
                            QStringLiteral("VARN - Sentrel Error"), Dialogs::Icon::Critical);
    }
    ListProfiles();
    m_profile.setOptionsChanged(true);
    if (!error.isEmpty())
        return true;
    // The profile file keeps its earlier cycle time until the next save.
    ProfileFields withCycle = m_profile.fields();
    withCycle.cycleText = QStringLiteral("15");
    m_profile.setFields(withCycle);
    return true;
}

bool ProfileList::DeleteServer() {
    if (m_selected < 0)
        return false;
    Dialogs *dialogs = m_profile.dialogs();
    const QString name = selectedName();
    if (m_entries.size() == 1) {
        dialogs->messageBox(QStringLiteral("Unable to delete ") + name + kCfg + kCrLf +
                                QStringLiteral("You must have at least One server config file."),
                            QStringLiteral("VARN Error"), Dialogs::Icon::Exclamation);
        return false;
    }

    const auto answer = dialogs->messageBox(
        QStringLiteral("Remove ' ") + name + QStringLiteral(" ' from your server list?"),
        QStringLiteral("VARN - Sentrel"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    const bool remove = answer == Dialogs::Answer::Yes;
    if (remove) {
        // A file that is already gone or cannot be removed is left to the list below,
        // which shows whatever remains.
        QFile::remove(fileOf(name, kCfg));
        QFile::remove(fileOf(name, QStringLiteral(".varn")));
        ListProfiles();
    }
    emit mainWindowFocusRequested();
    return remove;
}

bool ProfileList::SaveSelected() {
    return m_profile.SaveProfile(selectedName() + kCfg, true);
}

bool ProfileList::ReloadSelected() {
    if (m_selected < 0)
        return false;
    return m_profile.LoadProfile(selectedName() + kCfg);
}

void ProfileList::AskToSaveChanges() {
    if (!m_profile.settings().OptionsChanged)
        return;
    // Edits taken back, or a refused value put back, leave nothing to save or to lose.
    if (!m_profile.differsFromSaved()) {
        m_profile.setOptionsChanged(false);
        return;
    }
    const auto answer = m_profile.dialogs()->messageBox(
        QStringLiteral("Save Changes to ") + selectedName() + QStringLiteral(" settings?"),
        QStringLiteral("VARN Sentrel"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    if (answer == Dialogs::Answer::Yes)
        SaveSelected();
    else if (m_selected >= 0)
        ReloadSelected();
    else
        m_profile.setOptionsChanged(false);
}
