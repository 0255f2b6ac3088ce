#pragma once

#include <QString>

class Profile;
class ProfileList;

// "sentrel.ini" in the program's folder: one text record naming the profile file that
// was in use when the program last closed.
class AppSettings {
public:
    AppSettings(Profile &profile, ProfileList &list);

    QString iniPath() const;

    // Start-up: sets CurrentProfileFile from the file and loads that profile. A missing
    // or unreadable file (or one naming no usable profile file) is replaced: after a
    // message box, "Default.cfg" is created from the fields unless it exists, selected
    // in the server list, and named in a new file. Returns false when that happened.
    bool ReadAppSettings();
    // Closing: stores the selected server's profile file name. With no selection the
    // file is left as it is. False, after a message box, when it cannot be written.
    bool WriteAppSettings();

private:
    bool write(bool quiet);

    Profile &m_profile;
    ProfileList &m_list;
};
