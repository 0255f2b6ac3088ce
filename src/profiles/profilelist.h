#pragma once

#include "profile.h"

#include <QObject>
#include <QStringList>

// The server list of the Options tab (Combo1) and the ADD and DEL buttons: one entry per
// profile file in the program's folder. The list widget only mirrors entries() and
// selectedIndex() and hands the administrator's choices to the handlers below.
class ProfileList : public QObject {
    Q_OBJECT
public:
    explicit ProfileList(Profile &profile, QObject *parent = nullptr);

    const QStringList &entries() const { return m_entries; }
    // -1 when the list is empty.
    int selectedIndex() const { return m_selected; }
    // The selected server name, or an empty text.
    QString selectedName() const;

    // Rebuilds the list from the folder and selects the entry of CurrentProfileFile
    // (letter case ignored) or else the first one, which loads it. With unsaved edits
    // (OptionsChanged) the entry of CurrentProfileFile is selected without loading it.
    void ListProfiles(const QString &unused = {});

    // An entry was chosen: it becomes the current profile and is loaded.
    void Combo1_Click(int index);
    // The drop-down list was scrolled: the fields are saved to the current profile.
    void Combo1_Scroll();
    // 0 = ADD, 1 = DEL.
    void cmdServer_Click(int index);
    // True when a server was added / deleted.
    bool AddServer();
    bool DeleteServer();

    // The Options tab's Save and Cancel buttons, for the selected server.
    bool SaveSelected();
    bool ReloadSelected();
    // Leaving the Options tab: with unsaved changes, asks whether to save them; Yes saves,
    // No reloads the stored profile. Fields that hold the saved values again are not
    // asked about: the flag is cleared.
    void AskToSaveChanges();

signals:
    // entries() and selectedIndex() changed: the list widget refills itself.
    void listChanged();
    // An entry was chosen and its profile loaded: the Options tab ends any example of a
    // reason message, as when a message field loses the focus.
    void profileSelected(int index);
    // DEL is over: the main window takes the focus back.
    void mainWindowFocusRequested();

private:
    QString fileOf(const QString &serverName, const QString &extension) const;

    Profile &m_profile;
    QStringList m_entries;
    int m_selected = -1;
};
