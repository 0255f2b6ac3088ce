#pragma once

#include "profilename.h"

#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

class Dialogs;

Q_DECLARE_LOGGING_CATEGORY(lcProfiles)

// What the Options tab edits, as the fields hold it, plus the two values of the
// auto-message window that the profile file stores with them. This is the profile's
// in-memory form: the windows show it and write their edits back into it.
struct ProfileFields {
    // Address, user name, password, refresh, kick delay, console port, game port.
    std::array<QString, 7> txtOptions;
    // Caption and message of the three warn/kick/ban reasons, caption first.
    std::array<QString, 6> txtMnuOpt;
    // The auto-message window's switch (Check1) and cycle time (txtAutoMsg(2)).
    bool autoMsgChecked = false;
    QString cycleText;

    // The values of a new window.
    static ProfileFields defaults();

    bool operator==(const ProfileFields &) const = default;
};

// Word of eight lower-case letters that stands in for a password nobody has typed yet.
inline const QString kPlaceholderPassword = QStringLiteral("changeme");

// The profile values the rest of the program uses while the fields may be mid-edit.
struct ActiveSettings {
    QString ServerAddress;
    QString ConsoleUsername;
    QString ConsolePassword;
    quint16 ConsolePort = 4711;
    qint32 RefreshSeconds = 10;
    qint16 KickDelay = 10;
    bool AutoMsgEnabled = false;
    qint16 CycleMinutes = 10;
    // File name (not path) of the profile in use, e.g. "Default.cfg".
    QString CurrentProfileFile;
    // The fields differ from the saved profile.
    bool OptionsChanged = false;
};

// Menu item objectName -> caption, for the reason items of the Ban, Kick and Warn
// submenus of the player menu.
using MenuCaptions = QMap<QString, QString>;
MenuCaptions ApplyMenuCaptions(const ProfileFields &fields);

// Reads and writes profile files in the program's folder and makes their values the
// active settings.
class Profile : public QObject {
    Q_OBJECT
public:
    Profile(ActiveSettings &settings, Dialogs *dialogs, QString programFolder,
            QObject *parent = nullptr);

    ProfileFields &fields() { return m_fields; }
    const ProfileFields &fields() const { return m_fields; }
    // Replaces the fields from code (not from an edit); the windows show the new values.
    void setFields(const ProfileFields &fields);

    ActiveSettings &settings() { return m_settings; }
    const ActiveSettings &settings() const { return m_settings; }
    Dialogs *dialogs() const { return m_dialogs; }
    QString programFolder() const { return m_folder; }
    QString pathOf(const QString &fileName) const;

    // Writes the fields to the file and makes them the active settings. Nothing changes
    // (neither the file nor the active settings) when the fields do not hold valid
    // numbers or the file cannot be written; the user is told in a message box.
    bool SaveProfile(const QString &fileName, bool confirm);
    // Reads the file into the fields and the active settings. The fields start from the
    // values of a new window, so whatever the file lacks takes those. A file that cannot
    // be read is moved aside (Name.cfg.bad, ...) and rewritten from the fields as far as
    // they were read (after the recovery box, which names the file kept); returns false
    // in that case.
    bool LoadProfile(const QString &fileName);

    // The fields hold a value other than the profile last saved or loaded (true before
    // any was).
    bool differsFromSaved() const;

    // Sets or clears OptionsChanged; the Options tab enables Save and Cancel with it.
    void setOptionsChanged(bool changed);

signals:
    // The fields were replaced from a file or by code.
    void fieldsReplaced();
    void menuCaptionsChanged(const MenuCaptions &captions);
    // A save made RefreshSeconds this: the roster refresh timer takes it if it runs,
    // and 0 stops it. Loading never sends it.
    void refreshIntervalChanged(int seconds);
    void optionsChangedChanged(bool changed);

private:
    bool save(const QString &fileName, bool confirm, bool setTimer);
    bool recreate(const QString &fileName);
    void makeFieldsActive();
    void saveFailed(const QString &fileName, const QString &reason);

    ActiveSettings &m_settings;
    Dialogs *m_dialogs;
    QString m_folder;
    ProfileFields m_fields;
    std::optional<ProfileFields> m_savedFields;
};
