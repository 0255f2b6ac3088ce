#pragma once

// Files and fields the profile tests share.

#include "profiles/profile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace ProfileFixtures {

// The profile written from the default fields: 15 records on 19 lines, since records 8,
// 10 and 12 span two, three and two lines.
inline const QByteArray kDefaultProfile =
    "\"0.0.0.0\"\r\n"
    "\"username\"\r\n"
    "\"changeme\"\r\n"
    "\"10\"\r\n"
    "\"10\"\r\n"
    "\"4711\"\r\n"
    "\"Teamkilling\"\r\n"
    "\"for TeamKilling!!!\r\n\"\r\n"
    "\"Vehicle Whore\"\r\n"
    "\"Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n\"\r\n"
    "\"Obscene Language\"\r\n"
    "\"Please Watch Your Language!!!\r\n\"\r\n"
    "0\r\n"
    "\"10\"\r\n"
    "\"14567\"\r\n";

// The whole file, or nothing when it cannot be read.
inline QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Permission bits as the system keeps them; -1 when the file is missing.
inline int modeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A profile whose every field differs from the defaults.
inline ProfileFields officeFields() {
    ProfileFields f;
    f.txtOptions = {"10.1.1.1", "boss", "hunter22", "30", "5", "4800", "14600"};
    f.txtMnuOpt = {"Cap1", "Msg1", "Cap2", "Msg2", "Cap3", "Msg3"};
    f.autoMsgChecked = true;
    f.cycleText = "20";
    return f;
}

} // namespace ProfileFixtures
