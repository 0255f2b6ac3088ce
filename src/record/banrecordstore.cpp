#include "banrecordstore.h"

#include "admin/playeractions.h"
#include "storage/storedfile.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each step takes the schema from its index to the next version.
const QList<QStringList> kSteps = {
    // 0 -> 1: the actions.
    {QStringLiteral("CREATE TABLE actions ("
                    "id INTEGER PRIMARY KEY, time TEXT NOT NULL, profile TEXT NOT NULL, "
                    "server TEXT NOT NULL, player TEXT NOT NULL, address TEXT NOT NULL, "
                    "console_id INTEGER NOT NULL, action TEXT NOT NULL, text TEXT NOT NULL, "
                    "outcome TEXT NOT NULL)")},
    // 1 -> 2: the address without its port, indexed, for the banlist's look-ups.
    {QStringLiteral("ALTER TABLE actions ADD COLUMN host TEXT NOT NULL DEFAULT ''"),
     QStringLiteral("UPDATE actions SET host = CASE WHEN instr(address, ':') > 0 "
                    "THEN substr(address, 1, instr(address, ':') - 1) ELSE address END"),
     QStringLiteral("CREATE INDEX actions_host ON actions (host, id)")},
};
static_assert(BanRecordStore::kSchemaVersion == 2, "one step per version");

// SQLite's result codes for a file that is not a database and for a damaged one.
const QString kNotADatabase = QStringLiteral("26");
const QString kCorrupt = QStringLiteral("11");

bool isDamage(const QSqlError &error) {
    return error.nativeErrorCode() == kNotADatabase || error.nativeErrorCode() == kCorrupt;
}

// A lock another connection holds (SQLITE_BUSY, or one of its extended codes).
bool isBusy(const QSqlError &error) {
    return (error.nativeErrorCode().toInt() & 0xff) == 5;
}

// SQLite's own words ("database is locked"), without the driver's ("Unable to fetch row").
QString reasonOf(const QSqlError &error) {
    const QString own = error.databaseText().trimmed();
    return own.isEmpty() ? error.text().trimmed() : own;
}

// The columns are NOT NULL, and the driver binds a null text as NULL: an action that
// names no player (clearing the banlist) or no text is stored with empty ones.
QString bindable(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

const QString BanRecordStore::kFileName = QStringLiteral("sentrel-record.db");

QString BanRecordStore::pathIn(const QString &folder) {
    return QDir(folder).filePath(kFileName);
}

BanRecordStore::BanRecordStore() {
    static QAtomicInteger<quint64> next;
    m_connection = QStringLiteral("sentrel-record-%1").arg(next.fetchAndAddRelaxed(1));
}

BanRecordStore::~BanRecordStore() {
    close();
}

void BanRecordStore::close() {
    m_open = false;
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

BanRecordStore::Opening BanRecordStore::fail(Opening::Status status, QString message) {
    // Closed by open() once the connection's queries are gone.
    m_open = false;
    Opening opening;
    opening.status = status;
    opening.message = std::move(message);
    return opening;
}

BanRecordStore::Opening BanRecordStore::open(const QString &path, Mode mode) {
    return open(path, mode, Options{});
}

BanRecordStore::Opening BanRecordStore::open(const QString &path, Mode mode,
                                             const Options &options) {
    close();
    Opening opening = setUp(path, mode, options);
    if (!opening.opened())
        close();
    if (opening.status != Opening::Status::Damaged || mode == Mode::ReadOnly)
        return opening;
    // Whatever journal the damaged file had goes with it: left behind, it would be
    // played into the next file of that name.
    const std::optional<QString> aside = StoredFile::keepAside(path);
    if (aside) {
        opening.keptAside = *aside;
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            StoredFile::keepAside(path + QLatin1String(suffix));
    } else {
        opening.message += QStringLiteral("; it could not be moved aside");
    }
    return opening;
}

BanRecordStore::Opening BanRecordStore::setUp(const QString &path, Mode mode,
                                              const Options &options) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(Opening::Status::Unavailable, QStringLiteral("Qt's SQLite driver is missing"));

    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            return fail(Opening::Status::Unavailable, systemError(errno));
        if (mode == Mode::ReadOnly)
            return fail(Opening::Status::Missing, QStringLiteral("there is no record"));
        // Created owner-only before SQLite sees it: SQLite would use the umask, and
        // gives its journals the mode of the file.
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   S_IRUSR | S_IWUSR);
        if (fd < 0)
            return fail(Opening::Status::Unavailable, systemError(errno));
        ::close(fd);
    } else if (!S_ISREG(st.st_mode)) {
        // A link could lead SQLite to write into somebody else's file.
        return fail(Opening::Status::Unavailable, QStringLiteral("it is not a regular file"));
    } else if (mode == Mode::ReadWrite && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0)
            return fail(Opening::Status::Unavailable, systemError(errno));
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    m_busyWaitMs = std::max(options.busyWaitMs, 0);
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyWaitMs);
    if (mode == Mode::ReadOnly)
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(connectOptions);
    if (!db.open())
        return fail(Opening::Status::Unavailable, reasonOf(db.lastError()));

    // SQLite reads the file only when asked: the check is the first read.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        const QSqlError error = check.lastError();
        return fail(isDamage(error) ? Opening::Status::Damaged : Opening::Status::Unavailable,
                    reasonOf(error));
    }
    if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
        return fail(Opening::Status::Damaged, QStringLiteral("the database is damaged"));
    check.finish();

    m_open = true;
    const int found = version();
    if (found < 0)
        return fail(Opening::Status::Unavailable, QStringLiteral("its version cannot be read"));
    if (found > kSchemaVersion)
        return fail(Opening::Status::Unavailable,
                    QStringLiteral("it was written by a newer version (schema %1)").arg(found));
    if (mode == Mode::ReadWrite) {
        if (found < kSchemaVersion) {
            if (QString error = migrate(found); !error.isEmpty())
                return fail(Opening::Status::Unavailable, error);
        }
        // With a write-ahead log a commit appends to the log without waiting for the disk
        // (tens of microseconds instead of a sync's milliseconds); a power cut may cost
        // the last actions, never the file. The log and its index take the file's mode.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } else if (found == 0) {
        return fail(Opening::Status::Unavailable, QStringLiteral("it holds no record yet"));
    }
    QSqlQuery statement(db);
    for (const QString &text : options.statements)
        statement.exec(text);
    Opening opening{Opening::Status::Opened, QString(), QString(), QString()};
    // SQLite opens a file it may not write for reading alone and says so only at the
    // first write; the administrator hears it now rather than after a ban.
    if (mode == Mode::ReadWrite)
        opening.unwritable = probeWrite();
    return opening;
}

QString BanRecordStore::migrate(int from) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return reasonOf(db.lastError());
    QSqlQuery query(db);
    for (int step = from; step < kSchemaVersion; ++step) {
        for (const QString &statement : kSteps.at(step)) {
            if (!query.exec(statement)) {
                const QString error = reasonOf(query.lastError());
                db.rollback();
                return error;
            }
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) ||
        !db.commit()) {
        const QString error = reasonOf(db.lastError());
        db.rollback();
        return error;
    }
    return {};
}

int BanRecordStore::version() const {
    if (!m_open)
        return -1;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QString BanRecordStore::insert(QSqlQuery &query, const RecordedAction &action) {
    query.addBindValue(bindable(History::storedTime(action.time)));
    query.addBindValue(bindable(action.profile));
    query.addBindValue(bindable(action.server));
    query.addBindValue(bindable(action.playerName));
    query.addBindValue(bindable(action.playerAddress));
    query.addBindValue(bindable(PlayerAdmin::hostOf(action.playerAddress)));
    query.addBindValue(action.consoleId);
    query.addBindValue(bindable(action.action));
    query.addBindValue(bindable(action.text));
    query.addBindValue(bindable(action.outcome));
    if (!query.exec())
        return reasonOf(query.lastError());
    return {};
}

QString BanRecordStore::append(const RecordedAction &action) {
    return appendAll({action});
}

QString BanRecordStore::appendAll(const QList<RecordedAction> &actions) {
    if (!m_open)
        return QStringLiteral("the record is not open");
    if (actions.isEmpty())
        return {};
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO actions (time, profile, server, player, address, host, console_id, "
        "action, text, outcome) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // One row is a transaction of its own; the usual case pays for no more.
    if (actions.size() == 1)
        return insert(query, actions.first());
    QSqlQuery control(db);
    // The lock is taken before the first row, so the batch waits for it once.
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return reasonOf(control.lastError());
    QString error;
    for (const RecordedAction &action : actions) {
        error = insert(query, action);
        if (!error.isEmpty())
            break;
    }
    query.finish();
    if (error.isEmpty() && !control.exec(QStringLiteral("COMMIT")))
        error = reasonOf(control.lastError());
    if (!error.isEmpty())
        control.exec(QStringLiteral("ROLLBACK"));
    return error;
}

QString BanRecordStore::probeWrite() {
    if (!m_open)
        return QStringLiteral("the record is not open");
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    QString error;
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        query.exec(QStringLiteral("ROLLBACK"));
    else if (!isBusy(query.lastError()))
        error = reasonOf(query.lastError());
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyWaitMs));
    return error;
}

std::optional<QList<RecordedAction>> BanRecordStore::history(const History::Filter &filter,
                                                             QString *error) const {
    if (!m_open) {
        if (error)
            *error = QStringLiteral("the record is not open");
        return std::nullopt;
    }
    const History::Query built = History::build(filter);
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(built.sql);
    for (const QVariant &value : built.values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = reasonOf(query.lastError());
        return std::nullopt;
    }
    QList<RecordedAction> out;
    while (query.next()) {
        RecordedAction a;
        a.time = History::fromStoredTime(query.value(0).toString());
        a.profile = query.value(1).toString();
        a.server = query.value(2).toString();
        a.action = query.value(3).toString();
        a.playerName = query.value(4).toString();
        a.playerAddress = query.value(5).toString();
        a.consoleId = query.value(6).toInt();
        a.text = query.value(7).toString();
        a.outcome = query.value(8).toString();
        out.append(a);
    }
    return out;
}

QHash<QString, BanNote> BanRecordStore::banNotes() const {
    QHash<QString, BanNote> notes;
    if (!m_open)
        return notes;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT host, player, text, time FROM actions "
                                 "WHERE action IN (?, ?) AND outcome = ? ORDER BY id"));
    query.addBindValue(RecordedAction::Ban);
    query.addBindValue(RecordedAction::InstantBan);
    query.addBindValue(RecordedAction::Done);
    if (!query.exec())
        return notes;
    // Later bans of an address replace earlier ones.
    while (query.next())
        notes.insert(query.value(0).toString(),
                     {query.value(1).toString(), query.value(2).toString(),
                      History::fromStoredTime(query.value(3).toString())});
    return notes;
}
