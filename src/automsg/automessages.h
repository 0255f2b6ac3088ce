#pragma once

#include "automsg/automsgfile.h"
#include "util/environment.h"

#include <QString>
#include <QStringList>
#include <QStringListModel>

// The auto messages of the server in use (lstAutoMsg), in sending order, with the file
// they are kept in: "<server>.varn" in the program's folder.
class AutoMessages : public QStringListModel {
    Q_OBJECT
public:
    explicit AutoMessages(const Environment &env, QObject *parent = nullptr);

    QStringList messages() const { return stringList(); }
    int count() const { return rowCount(); }
    // The server whose list was loaded last; empty before the first load.
    QString profileName() const { return m_profileName; }

    // Fills the list from the server's file. A missing file is reported and created with
    // the default message; an unreadable one (too large, too short, or holding control
    // characters) is kept aside under the first free ".bad" name first, and the box says
    // why it could not be read and where it went. False when the file had to be made
    // anew (or could not be).
    bool LoadAutoMessages(const QString &profileName);
    // Replaces the server's file with the list, at once and readable by its owner only,
    // and reads it back. False, after an error box, when it could not be written.
    bool SaveAutoMessages(const QString &profileName);

    // A message as the file can hold it: a double quote would end its record early, so it
    // becomes the two single quotes every broadcast turns it into anyway.
    static QString storable(const QString &message);

    void append(const QString &message);
    // Replaces the entry at row; false when there is no such row.
    bool replace(int row, const QString &message);
    // Removes the given rows, last first.
    void removeEntries(QList<int> rows);
    void clearAll();

private:
    bool recreate(const QString &profileName, const QString &path,
                  AutoMsgFile::Loaded::Status status);
    // The box's first line: what was wrong with the file.
    static QString problemLine(const QString &profileName, AutoMsgFile::Loaded::Status status);
    void saveFailed(const QString &profileName, const QString &reason);

    Environment m_env;
    QString m_profileName;
};
