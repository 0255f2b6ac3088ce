/*
 * Keeps a server's auto messages as a Qt string list model and moves them between the model and
 * the server's file. LoadAutoMessages reads the file through AutoMsgFile. When the file is missing
 * or unusable, recreate moves it aside, shows a box, writes the default messages and reads them
 * back. SaveAutoMessages writes the model's list with every double quote turned into two single
 * quotes, and the error boxes go through the environment's dialogs. The editing methods pass each
 * new text through storable, so the model only takes in texts the file can hold.
 */
#include "automessages.h"

#include "automsgfile.h"

#include "profiles/profilename.h"
#include "storage/storedfile.h"
#include "util/dialogs.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

namespace {

// Line break used between the lines of the message box texts.
const QString kCrLf = QStringLiteral("\r\n");

// A server name that makes a file in the program's folder and nowhere else.
bool isServerName(const QString &name) {
    return isProfileFileName(name + QStringLiteral(".cfg"));
}

} // namespace

AutoMessages::AutoMessages(const Environment &env, QObject *parent)
    : QStringListModel(parent), m_env(env) {
    setObjectName(QStringLiteral("lstAutoMsgModel"));
}

// Each double quote becomes two single quotes, so "hi" is stored as ''hi''. All other characters
// pass unchanged.
QString AutoMessages::storable(const QString &message) {
    QString text = message;
    text.replace(u'"', QLatin1String("''"));
    return text;
}

bool AutoMessages::LoadAutoMessages(const QString &profileName) {
    // The name is remembered and the list emptied before any check. An invalid name or an
    // unreadable file therefore leaves an empty list, not the previous server's messages.
    m_profileName = profileName;
    setStringList({});
    // Not a valid server name: nothing is read or created, and no box is shown.
    if (!isServerName(profileName))
        return false;
    const QString path = AutoMsgFile::pathFor(m_env.programFolder, profileName);
    AutoMsgFile::Loaded loaded = AutoMsgFile::read(path);
    if (loaded.status == AutoMsgFile::Loaded::Status::Read) {
        setStringList(loaded.messages);
        return true;
    }
    // Missing, unreadable or too large: recreate reports it and may replace the file, and the
    // result is false either way.
    recreate(profileName, path, loaded.status);
    return false;
}

QString AutoMessages::problemLine(const QString &profileName, AutoMsgFile::Loaded::Status status) {
    const QString start = QStringLiteral("AutoMessages for ") + profileName;
    switch (status) {
    case AutoMsgFile::Loaded::Status::Missing:
        return start + QStringLiteral(" not found.");
    case AutoMsgFile::Loaded::Status::TooLarge:
        return start + QStringLiteral(" could not be read: the file is too large (over ") +
               QString::number(StoredFile::kMaxBytes / (1024 * 1024)) + QStringLiteral(" MiB).");
    default:
        return start + QStringLiteral(" could not be read.");
    }
}

bool AutoMessages::recreate(const QString &profileName, const QString &path,
                            AutoMsgFile::Loaded::Status status) {
    // An unreadable file may hold the only copy of somebody's messages: it moves aside
    // before the new file takes its name, and a file that cannot move is not replaced.
    const std::optional<QString> kept = StoredFile::keepAside(path);
    QString text = problemLine(profileName, status) + kCrLf +
                   QStringLiteral("VARN Sentrel will generate a new file for '") + profileName +
                   QStringLiteral("'");
    if (!kept) {
        text = problemLine(profileName, status) + kCrLf +
               QStringLiteral("The file could not be kept aside, so it was left as it is.");
    } else if (!kept->isEmpty()) {
        text += kCrLf + QStringLiteral("The unreadable file was kept as ") +
                QFileInfo(*kept).fileName() + QStringLiteral(".");
    }
    // A file that is there but cannot be used was found: the box does not say otherwise.
    const QString title = status == AutoMsgFile::Loaded::Status::Missing
                              ? QStringLiteral("VARN - File Not Found")
                              : QStringLiteral("VARN - Sentrel Error");
    m_env.dialogs->messageBox(text, title, Dialogs::Icon::Information);
    // Nothing is written over a file that could not be moved, and the list stays as
    // LoadAutoMessages emptied it.
    if (!kept)
        return false;
    const QStringList defaults = AutoMsgFile::defaultMessages();
    const QString error = AutoMsgFile::save(path, defaults);
    if (!error.isEmpty()) {
        // The default message still serves for this run.
        saveFailed(profileName, error);
        setStringList(defaults);
        return false;
    }
    // The file is read back so the list shows what was stored. Should that read fail, the defaults
    // written a moment ago are shown instead.
    const auto messages = AutoMsgFile::load(path);
    setStringList(messages.value_or(defaults));
    return true;
}

bool AutoMessages::SaveAutoMessages(const QString &profileName) {
    if (!isServerName(profileName)) {
        saveFailed(profileName, QStringLiteral("This is not a valid server name."));
        return false;
    }
    // The list is saved in storable form and then replaces the model, so model and file hold the
    // same texts. The profile name is remembered only after a successful write.
    QStringList messages = stringList();
    for (QString &message : messages)
        message = storable(message);
    const QString error =
        AutoMsgFile::save(AutoMsgFile::pathFor(m_env.programFolder, profileName), messages);
    if (!error.isEmpty()) {
        saveFailed(profileName, error);
        return false;
    }
    m_profileName = profileName;
    setStringList(messages);
    return true;
}

void AutoMessages::saveFailed(const QString &profileName, const QString &reason) {
    m_env.dialogs->messageBox(QStringLiteral("Error Saving ") + profileName +
                                  QStringLiteral(".varn") + kCrLf + reason,
                              QStringLiteral("VARN - Sentrel Error"), Dialogs::Icon::Critical);
}

void AutoMessages::append(const QString &message) {
    const int row = rowCount();
    insertRows(row, 1);
    // The new row is inserted empty at the end and then filled with the storable text.
    setData(index(row), storable(message));
}

bool AutoMessages::replace(int row, const QString &message) {
    if (row < 0 || row >= rowCount())
        return false;
    setData(index(row), storable(message));
    return true;
}

void AutoMessages::removeEntries(QList<int> rows) {
    // Sorting high to low and dropping duplicates means no removal shifts a row still to be
    // removed: rows {2, 5, 2} become {5, 2}. Rows out of range are skipped.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : std::as_const(rows)) {
        if (row >= 0 && row < rowCount())
            removeRows(row, 1);
    }
}

void AutoMessages::clearAll() {
    setStringList({});
}
