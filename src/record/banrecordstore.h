#pragma once

#include "admin/actionrecord.h"
#include "record/historyquery.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;

// The administrator's record of player actions in an SQLite file in the program's folder.
// One store is one database connection and must be used on one thread only: the one
// that opened it.
//
// The file is readable and writable by its owner only, from its creation on. Its schema
// carries its version in the database itself (PRAGMA user_version) and is brought up to
// date step by step when the file is opened. A file that is not a database, or a damaged
// one, is moved aside (to the first free name of path.bad, path.bad.1, ...) together
// with its journal, never written to; a file of a newer schema is left as it is.
class BanRecordStore {
public:
    // The schema this program writes; older files are migrated when opened for writing.
    static constexpr int kSchemaVersion = 2;
    static const QString kFileName;
    static QString pathIn(const QString &folder);

    enum class Mode { ReadWrite, ReadOnly };

    struct Options {
        // How long a write waits for a lock another connection holds before it fails.
        int busyWaitMs = 2000;
        // Statements run on the connection once the file is set up: tests put it in a
        // state a file system would (PRAGMA query_only as on a read-only file,
        // PRAGMA max_page_count as on a full disk).
        QStringList statements;
    };

    struct Opening {
        enum class Status {
            Opened,
            Missing,     // read-only, and no file there
            Unavailable, // could not be opened: a link, a newer schema, no driver, no access
            Damaged,     // not a database or damaged; for writing it was moved aside
        };
        Status status = Status::Unavailable;
        // What went wrong, for the log and the administrator; empty when opened.
        QString message;
        // Where a damaged file went; empty when it stayed.
        QString keptAside;
        // Opened for writing, but the file takes no writes (read-only file or folder):
        // why. Empty when it does, or when only a lock held elsewhere stood in the way.
        QString unwritable;

        bool opened() const { return status == Status::Opened; }
    };

    BanRecordStore();
    ~BanRecordStore();
    BanRecordStore(const BanRecordStore &) = delete;
    BanRecordStore &operator=(const BanRecordStore &) = delete;

    Opening open(const QString &path, Mode mode);
    Opening open(const QString &path, Mode mode, const Options &options);
    bool isOpen() const { return m_open; }
    void close();

    // The schema version the open file carries.
    int version() const;
    // Empty on success, otherwise what went wrong.
    QString append(const RecordedAction &action);
    // All of the actions in order, or none of them: empty on success, otherwise what
    // went wrong.
    QString appendAll(const QList<RecordedAction> &actions);
    // Whether a write would be taken now, without waiting for a lock held elsewhere:
    // empty when it would, otherwise why not.
    QString probeWrite();
    // The recorded actions the filter lets through, oldest first; nullopt with the
    // error when the query failed.
    std::optional<QList<RecordedAction>> history(const History::Filter &filter,
                                                 QString *error = nullptr) const;
    // For each address without its port, the last ban of it that the server took.
    QHash<QString, BanNote> banNotes() const;

private:
    Opening fail(Opening::Status status, QString message);
    Opening setUp(const QString &path, Mode mode, const Options &options);
    QString insert(QSqlQuery &query, const RecordedAction &action);
    QString migrate(int from);

    QString m_connection;
    int m_busyWaitMs = 2000;
    bool m_open = false;
};
