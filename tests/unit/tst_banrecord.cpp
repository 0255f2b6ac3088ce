// The record of player actions: its file (created owner-only, its schema version, an
// older file brought up to date, a damaged or foreign one kept aside and never written),
// the history's filters, the notes the banlist takes names and reasons from, and the
// actions that wait while the file takes no writes (locked, read-only, full) until it
// does again, through the journal of a run that ended meanwhile.
#include "admin/banlistmodel.h"
#include "record/banrecord.h"
#include "record/banrecordstore.h"
#include "record/historyquery.h"
#include "record/recordjournal.h"
#include "record/recordoutbox.h"
#include "support/fakeclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

using Status = BanRecordStore::Opening::Status;

// Parses ISO text and then sets the zone to UTC, so a text with no offset is taken as UTC wall
// time.
QDateTime utc(const char *text) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t;
}

// Builds an action on a fixed server with console id 3 and a text of BANNING plus the player;
// profile and outcome have defaults, and tests change other fields afterwards when they need
// another shape.
RecordedAction action(const QString &kind, const QString &player, const QString &address,
                      const char *time, const QString &profile = QStringLiteral("Default"),
                      const QString &outcome = RecordedAction::Done) {
    RecordedAction a;
    a.time = utc(time);
    a.profile = profile;
    a.server = QStringLiteral("192.0.2.10");
    a.playerName = player;
    a.playerAddress = address;
    a.consoleId = 3;
    a.action = kind;
    a.text = QStringLiteral("BANNING ") + player + QStringLiteral(" for TeamKilling!!!");
    a.outcome = outcome;
    return a;
}

// Returns the permission bits of path, or -1 when stat fails, so a missing file never compares
// equal to 0600.
int modeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Lists hidden and system files as well, in name order, so any file the database keeps beside the
// record is included in the checks.
QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Writes a file of the first schema as an earlier program would have left it.
void writeVersionOne(const QString &path) {
    {
        // A named connection keeps this setup apart from the store's own; the block ends so the
        // handle is gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE actions (id INTEGER PRIMARY KEY, time TEXT NOT NULL, "
                       "profile TEXT NOT NULL, server TEXT NOT NULL, player TEXT NOT NULL, "
                       "address TEXT NOT NULL, console_id INTEGER NOT NULL, action TEXT NOT "
                       "NULL, text TEXT NOT NULL, outcome TEXT NOT NULL)"));
        QVERIFY(q.exec("INSERT INTO actions (time, profile, server, player, address, "
                       "console_id, action, text, outcome) VALUES ('2026-01-02T03:04:05.000Z', "
                       "'Old', '192.0.2.10', 'Oldtimer', '10.0.0.9:2753', 4, 'ban', "
                       "'BANNING Oldtimer', 'ok')"));
        // user_version 1 marks the file as schema version 1, which the store then reports as its
        // version().
        QVERIFY(q.exec("PRAGMA user_version = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase("v1");
}

// Another program holding the record's write lock, as a backup tool or sqlite3 at its
// prompt does, until released.
class Locker {
public:
    // Opens its own connection and begins an exclusive transaction; held() is true only when both
    // worked, and while held no other connection can write to the file.
    explicit Locker(const QString &path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~Locker() { release(); }
    bool held() const { return m_held; }
    // Rolls back and closes inside a block so that no handle remains when removeDatabase runs;
    // when the connection is already gone it does nothing, so the destructor after an explicit
    // release is harmless.
    void release() {
        if (!QSqlDatabase::contains(kName))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
        m_held = false;
    }

private:
    static inline const QString kName = QStringLiteral("locker");
    bool m_held = false;
};

// Opens the record read-only and returns all of its actions, or an empty list when it cannot be
// opened or read.
QList<RecordedAction> historyIn(const QString &folder) {
    BanRecordStore reader;
    if (!reader.open(BanRecordStore::pathIn(folder), BanRecordStore::Mode::ReadOnly).opened())
        return {};
    return reader.history({}).value_or(QList<RecordedAction>{});
}

// Lets the record's thread finish what was handed over and its reports arrive.
void settle(BanRecord &record) {
    // flush comes first so that processEvents then delivers the queued writeFailed and caughtUp
    // signals to the spies.
    record.flush();
    QCoreApplication::processEvents();
}

// Actions of every shape: a text longer than a page of the file, one that names no player
// (as clearing the banlist does), and texts no line-based file would keep.
QList<RecordedAction> shapes() {
    RecordedAction ban =
        action(RecordedAction::Ban, "Ann \"the\" One", "10.0.0.7:2753", "2026-12-13T08:00:00");
    ban.text = QStringLiteral("BANNING Ann for ") + QString(5000, u'x');
    RecordedAction clear =
        action(RecordedAction::ClearBanlist, QString(), QString(), "2026-12-13T08:01:00");
    clear.consoleId = -1;
    clear.text = QString();
    RecordedAction warn = action(RecordedAction::Warn, QString::fromUtf8("Zo\u00eb \u4e2d"),
                                 "10.0.0.8:2753", "2026-12-13T08:02:00");
    // The text holds quotes, a newline, a backslash and a tab.
    warn.text = QStringLiteral("WARNING!!! \"quoted\"\nnext line \\ back\tslash");
    return {ban, clear, warn};
}

} // namespace

class TestBanRecord : public QObject {
    Q_OBJECT
private slots:
    void sinceDates_data();
    void sinceDates();
    void freshFileIsOwnerOnlyAndCurrent();
    void olderFileIsMigrated();
    void unusableFiles_data();
    void unusableFiles();
    void damagedFileKeptAsideEachTime();
    void historyFilters_data();
    void historyFilters();
    void writesOffTheCallerAndNotesSurviveARestart();
    void banlistTakesNamesFromTheNotes();
    void waitingActionsReachTheRecord_data();
    void waitingActionsReachTheRecord();
    void unreadableJournal_data();
    void unreadableJournal();
    void anotherCopysWaitingActionsStay();
    void reportTexts();
};

void TestBanRecord::sinceDates_data() {
    // Rows pair a since text with the UTC text the store keeps for it, or with empty when
    // parseSince must refuse it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("day") << "2026-12-13"
                         << "2026-12-13T00:00:00.000Z";
    QTest::newRow("minute") << "2026-12-13T08:05"
                            << "2026-12-13T08:05:00.000Z";
    QTest::newRow("second, Z") << "2026-12-13T08:05:09Z"
                               << "2026-12-13T08:05:09.000Z";
    // A day or hour outside its range is refused rather than rolled over into the next.
    QTest::newRow("no such day") << "2026-02-30"
                                 << "";
    QTest::newRow("hour 24") << "2026-12-13T24:00"
                             << "";
    QTest::newRow("blank") << ""
                           << "";
    // Digits from another script, text trailing after the date and an explicit offset are all
    // refused.
    QTest::newRow("other digits") << QString::fromUtf8("٢٠٢٦-12-13") << "";
    QTest::newRow("quote") << "2026-12-13' OR 1=1 --"
                           << "";
    QTest::newRow("offset") << "2026-12-13T08:05+02:00"
                            << "";
}

// Accepted texts are formatted as the store keeps them, with milliseconds and Z added, as every
// accepted row shows.
void TestBanRecord::sinceDates() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const std::optional<QDateTime> since = History::parseSince(text);
    QCOMPARE(since.has_value(), !stored.isEmpty());
    if (since)
        QCOMPARE(History::storedTime(*since), stored);
}

void TestBanRecord::freshFileIsOwnerOnlyAndCurrent() {
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
    // With umask 0 the process masks nothing, so the 0600 seen afterwards must come from the store
    // itself; the old mask is put back right after the first write.
    const mode_t old = ::umask(0);
    BanRecordStore store;
    const BanRecordStore::Opening opening = store.open(path, BanRecordStore::Mode::ReadWrite);
    QVERIFY(store.append(action(RecordedAction::Ban, "A", "10.0.0.1", "2026-12-13T08:00:00"))
                .isEmpty());
    ::umask(old);
    QVERIFY2(opening.opened(), qPrintable(opening.message));
    QCOMPARE(store.version(), BanRecordStore::kSchemaVersion);
    QCOMPARE(modeOf(path), 0600);
    // Every file in the folder, including any the database created beside the record, must be
    // owner-only.
    for (const QString &name : entriesOf(dir.path()))
        QCOMPARE(modeOf(dir.filePath(name)), 0600);
    store.close();

    // A file that somebody opened up is closed again.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(store.open(path, BanRecordStore::Mode::ReadWrite).opened());
    QCOMPARE(modeOf(path), 0600);
}

// A schema 1 file opens read-only as it is, at version 1; opened read-write it is migrated to
// kSchemaVersion and its one row is kept.
void TestBanRecord::olderFileIsMigrated() {
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
    writeVersionOne(path);
    {
        // Reading does not change the file.
        BanRecordStore reader;
        QVERIFY(reader.open(path, BanRecordStore::Mode::ReadOnly).opened());
        QCOMPARE(reader.version(), 1);
        QCOMPARE(reader.history({})->size(), 1);
    }
    BanRecordStore store;
    const BanRecordStore::Opening opening = store.open(path, BanRecordStore::Mode::ReadWrite);
    QVERIFY2(opening.opened(), qPrintable(opening.message));
    QCOMPARE(store.version(), BanRecordStore::kSchemaVersion);
    const QList<RecordedAction> all = *store.history({});
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().playerName, QStringLiteral("Oldtimer"));
    // The stored text with its trailing Z reads back as the same instant in UTC.
    QCOMPARE(all.first().time, utc("2026-01-02T03:04:05"));
    // The old ban is known by its address without the port.
    const QHash<QString, BanNote> notes = store.banNotes();
    QCOMPARE(notes.value(QStringLiteral("10.0.0.9")).playerName, QStringLiteral("Oldtimer"));
}

void TestBanRecord::unusableFiles_data() {
    // Columns: the bytes put at the record's path (empty means a newer-schema file is built
    // instead), the expected status, and whether the file is moved aside.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("movedAside");
    QByteArray damaged;
    {
        // A real record whose pages are then overwritten in the middle.
        QTemporaryDir dir;
        const QString path = BanRecordStore::pathIn(dir.path());
        {
            BanRecordStore store;
            store.open(path, BanRecordStore::Mode::ReadWrite);
            for (int i = 0; i < 200; ++i)
                store.append(action(RecordedAction::Ban, QString::number(i), "10.0.0.1",
                                    "2026-12-13T08:00:00"));
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        damaged = f.readAll();
        // Overwrites the 8192 bytes from offset 4096 with a fixed byte and leaves the first 4096
        // bytes untouched.
        for (qsizetype i = 4096; i < damaged.size() && i < 4096 * 3; ++i)
            damaged[i] = char(0x5a);
    }
    QTest::newRow("not a database")
        << QByteArray("just some text\n", 15) << int(Status::Damaged) << true;
    QTest::newRow("damaged pages") << damaged << int(Status::Damaged) << true;
    // An empty row becomes a valid file whose user_version is set past what this program knows: it
    // is Unavailable, yet left in place.
    QTest::newRow("newer schema") << QByteArray() << int(Status::Unavailable) << false;
}

void TestBanRecord::unusableFiles() {
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(bool, movedAside);
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
    // Builds a current file, sets user_version to 9 through a separate connection, then reads its
    // bytes as the content expected later.
    if (content.isEmpty()) {
        {
            BanRecordStore newer;
            QVERIFY(newer.open(path, BanRecordStore::Mode::ReadWrite).opened());
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery(db).exec("PRAGMA user_version = 9");
        db.close();
        // Resetting the handle leaves no QSqlDatabase using the connection when removeDatabase
        // runs.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("newer");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    auto record = std::make_unique<BanRecord>();
    QSignalSpy failed(record.get(), &BanRecord::writeFailed);
    const BanRecordStore::Opening opening = record->open(dir.path());
    QCOMPARE(int(opening.status), status);
    QVERIFY(!opening.message.isEmpty());
    QVERIFY(!record->isOpen());
    // The program goes on: actions wait for the journal, and the first says so.
    const RecordedAction ban = action(RecordedAction::Ban, "A", "10.0.0.1", "2026-12-13T08:00:00");
    // The record is not open, so this ban can only wait.
    record->record(ban);
    settle(*record);
    QCOMPARE(record->waiting(), 1);
    QCOMPARE(failed.size(), 1);
    // The writeFailed text includes the opening's message, so the report says why the record is
    // closed.
    QVERIFY(failed.at(0).at(0).toString().contains(opening.message));

    // A damaged file is renamed to path.bad and a newer-schema file stays at path; either way its
    // bytes must be unchanged.
    const QString kept = movedAside ? path + ".bad" : path;
    QCOMPARE(opening.keptAside, movedAside ? kept : QString());
    QFile f(kept);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    // Nothing new stands in its place until the next start.
    QCOMPARE(QFile::exists(path), !movedAside);
    // Destroying the record does not create a new file at path either.
    record.reset();
    QCOMPARE(QFile::exists(path), !movedAside);
    QFile journal(RecordOutbox::journalPathIn(dir.path()));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    // The waiting ban was written to the journal and decodes back equal.
    QCOMPARE(RecordJournal::decode(journal.readAll()).actions, QList<RecordedAction>{ban});
}

// Each damaged file found at an open is moved to the next free .bad name, so the second goes to
// .bad.1 and the first is not overwritten.
void TestBanRecord::damagedFileKeptAsideEachTime() {
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
    for (const QByteArray &junk : {QByteArray("first junk"), QByteArray("second junk")}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
        f.close();
        BanRecordStore store;
        QCOMPARE(store.open(path, BanRecordStore::Mode::ReadWrite).status, Status::Damaged);
    }
    QCOMPARE(entriesOf(dir.path()),
             (QStringList{"sentrel-record.db.bad", "sentrel-record.db.bad.1"}));
    QFile first(path + ".bad");
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("first junk"));
    // The next start begins a new record.
    BanRecordStore store;
    QVERIFY(store.open(path, BanRecordStore::Mode::ReadWrite).opened());
}

void TestBanRecord::historyFilters_data() {
    QTest::addColumn<QString>("profile"); // "-": not given
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QStringList>("players");
    const QString none = QStringLiteral("-");
    // Profile is matched exactly, case included; since keeps times at or after it; player matches
    // anywhere in the name with case ignored, and %, _ and the quote are taken literally.
    QTest::newRow("all, oldest first")
        << none << none << none << QStringList{"Zed", "50%_off", "zedd", "O'Brien"};
    QTest::newRow("profile") << "Other" << none << none << QStringList{"zedd"};
    QTest::newRow("profile exactly") << "other" << none << none << QStringList{};
    QTest::newRow("since day") << none << "2026-12-12" << none
                               << QStringList{"Zed", "zedd", "O'Brien"};
    // Since is inclusive: the action at exactly 10:31 is kept and the one at 10:30 is not.
    QTest::newRow("since minute") << none << "2026-12-12T10:31" << none
                                  << QStringList{"Zed", "O'Brien"};
    QTest::newRow("player, case aside") << none << none << "ZED" << QStringList{"Zed", "zedd"};
    QTest::newRow("percent is a percent") << none << none << "%" << QStringList{"50%_off"};
    // A literal 0_ is in no name; were _ a wildcard it would match the 0% in 50%_off.
    QTest::newRow("underscore is one") << none << none << "0_" << QStringList{};
    QTest::newRow("quote") << none << none << "'" << QStringList{"O'Brien"};
    QTest::newRow("all three") << "Default"
                               << "2026-12-11"
                               << "e" << QStringList{"Zed", "O'Brien"};
}

void TestBanRecord::historyFilters() {
    QFETCH(QString, profile);
    QFETCH(QString, since);
    QFETCH(QString, player);
    QFETCH(QStringList, players);
    QTemporaryDir dir;
    BanRecordStore store;
    QVERIFY(
        store.open(BanRecordStore::pathIn(dir.path()), BanRecordStore::Mode::ReadWrite).opened());
    // Written out of time order: the history keeps the order of writing.
    store.append(action(RecordedAction::Kick, "Zed", "10.0.0.1", "2026-12-13T09:00:00"));
    store.append(action(RecordedAction::Warn, "50%_off", "10.0.0.2", "2026-12-10T00:00:00"));
    store.append(action(RecordedAction::Ban, "zedd", "10.0.0.3", "2026-12-12T10:30:00", "Other"));
    store.append(action(RecordedAction::Ban, "O'Brien", "10.0.0.4", "2026-12-12T10:31:00"));

    // Each filter field is set only when the row gives it; a field left unset does not narrow the
    // history.
    History::Filter filter;
    if (profile != "-")
        filter.profile = profile;
    if (since != "-")
        filter.since = History::parseSince(since);
    if (player != "-")
        filter.player = player;
    QStringList found;
    const QList<RecordedAction> history = *store.history(filter);
    for (const RecordedAction &a : history)
        found << a.playerName;
    QCOMPARE(found, players);
}

// Records one done ban and one failed ban through a BanRecord, then checks the notes and the
// history after the record is closed and opened again.
void TestBanRecord::writesOffTheCallerAndNotesSurviveARestart() {
    QTemporaryDir dir;
    const RecordedAction ban =
        action(RecordedAction::Ban, "Ann", "10.0.0.7:2753", "2026-12-13T08:00:00");
    const RecordedAction failed = action(RecordedAction::Ban, "Bob", "10.0.0.8:2753",
                                         "2026-12-13T08:01:00", "Default", RecordedAction::Failed);
    {
        BanRecord record;
        QVERIFY(record.open(dir.path()).opened());
        record.record(ban);
        record.record(failed);
        // Known at once, before the write is done.
        QCOMPARE(record.noteFor("10.0.0.7"), (BanNote{"Ann", ban.text, ban.time}));
        // A failed ban leaves no note, so the banlist will not name that address.
        QVERIFY(!record.noteFor("10.0.0.8"));
        // Closing finishes the writes handed over.
    }
    BanRecord record;
    QVERIFY(record.open(dir.path()).opened());
    QCOMPARE(record.noteFor("10.0.0.7"), (BanNote{"Ann", ban.text, ban.time}));
    BanRecordStore reader;
    QVERIFY(
        reader.open(BanRecordStore::pathIn(dir.path()), BanRecordStore::Mode::ReadOnly).opened());
    // Both actions, the failed one too, are in the history in the order they were recorded.
    QCOMPARE(*reader.history({}), (QList<RecordedAction>{ban, failed}));
}

void TestBanRecord::banlistTakesNamesFromTheNotes() {
    QTemporaryDir dir;
    BanRecord record;
    QVERIFY(record.open(dir.path()).opened());
    const RecordedAction ban =
        action(RecordedAction::Ban, "Ann", "10.0.0.7:2753", "2026-12-13T08:00:00");
    record.record(ban);
    BanlistModel model;
    // The model reads names and reasons from the record's notes.
    model.setNotes(&record);
    // The server lists the address with another port, or none.
    model.setEntries({{"10.0.0.7", {}, {}, {}}, {"10.0.0.70", {}, {}, {}}});
    QCOMPARE(model.data(model.index(0, BanlistModel::PlayerName)).toString(),
             QStringLiteral("Ann"));
    // The address tooltip lists the name, the reason and the ban time to the minute, marked UTC.
    QCOMPARE(model.data(model.index(0, BanlistModel::Address), Qt::ToolTipRole).toString(),
             QStringLiteral("Name: Ann\nReason: ") + ban.text +
                 QStringLiteral("\nBanned: 2026-12-13 08:00 UTC"));
    QCOMPARE(model.data(model.index(1, BanlistModel::PlayerName)).toString(), QString());
    QVERIFY(model.data(model.index(1, BanlistModel::Address), Qt::ToolTipRole).isNull());
    // A name the server or a ban gave stays; another player's reason is not borrowed.
    model.append({"10.0.0.7:1", "Someone", {}, {}});
    QCOMPARE(model.entry(2).playerName, QStringLiteral("Someone"));
    QVERIFY(model.entry(2).reason.isEmpty());
}

namespace {

// The ways the record refuses writes, and how the waiting actions are expected to reach it
// afterwards.
enum class Fault { Locked, ReadOnly, Full };
enum class CatchUp { Timer, NextAction, NextStart };

} // namespace

void TestBanRecord::waitingActionsReachTheRecord_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("catchUp");
    QTest::addColumn<QString>("reason");
    // The record refused writes as it opened and said so then, with nothing waiting yet.
    QTest::addColumn<bool>("saidAtStart");
    const QString locked = QStringLiteral("database is locked");
    const QString readOnly = QStringLiteral("attempt to write a readonly database");
    const QString full = QStringLiteral("database or disk is full");
    QTest::newRow("locked, the retry")
        << int(Fault::Locked) << int(CatchUp::Timer) << locked << false;
    QTest::newRow("locked, the next action")
        << int(Fault::Locked) << int(CatchUp::NextAction) << locked << false;
    QTest::newRow("locked to the end, the next start")
        << int(Fault::Locked) << int(CatchUp::NextStart) << locked << false;
    QTest::newRow("read-only, the next start")
        << int(Fault::ReadOnly) << int(CatchUp::NextStart) << readOnly << true;
    // The first action does not fit; those after it, which would, wait behind it.
    QTest::newRow("full, the next start")
        << int(Fault::Full) << int(CatchUp::NextStart) << full << false;
}

// Records the three shapes while writes fail, checks that all of them wait behind a single report
// with nothing written, then lets them through by the retry timer, by the next action, or by a new
// BanRecord that replays the journal; each way they must reach the history in order and the
// journal must be gone.
void TestBanRecord::waitingActionsReachTheRecord() {
    QFETCH(int, fault);
    QFETCH(int, catchUp);
    QFETCH(QString, reason);
    QFETCH(bool, saidAtStart);
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
    const QString journal = RecordOutbox::journalPathIn(dir.path());
    FakeClock clock;
    BanRecord::Options options;
    options.clock = &clock;
    options.retryMs = 5000;
    // The lock is held for longer than any wait: no need to wait for it in real time.
    options.store.busyWaitMs = 0;
    // query_only makes every write on the store's connection fail; max_page_count 1 leaves no room
    // for a row.
    if (Fault(fault) == Fault::ReadOnly)
        options.store.statements << QStringLiteral("PRAGMA query_only = 1");
    if (Fault(fault) == Fault::Full)
        options.store.statements << QStringLiteral("PRAGMA max_page_count = 1");
    std::optional<Locker> lock;
    if (Fault(fault) == Fault::Locked) {
        // The record is created first so that it holds its schema before the other connection
        // takes the exclusive lock.
        QVERIFY(BanRecordStore().open(path, BanRecordStore::Mode::ReadWrite).opened());
        lock.emplace(path);
        QVERIFY(lock->held());
    }

    QList<RecordedAction> actions = shapes();
    auto record = std::make_unique<BanRecord>(options);
    QSignalSpy failed(record.get(), &BanRecord::writeFailed);
    QSignalSpy caught(record.get(), &BanRecord::caughtUp);
    // The record opens even while locked or read-only; only its writes fail.
    QVERIFY(record->open(dir.path()).opened());
    QCOMPARE(failed.size(), saidAtStart ? 1 : 0);
    for (const RecordedAction &a : std::as_const(actions))
        record->record(a);
    settle(*record);

    // Said once, for the first failure; nothing written, nothing lost.
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.at(0).at(0).toString().contains(reason),
             qPrintable(failed.at(0).at(0).toString()));
    // The second value is how many actions waited when the report was made: 1 at the first failed
    // action, 0 when the refusal was known at open.
    QCOMPARE(failed.at(0).at(1).toInt(), saidAtStart ? 0 : 1);
    QCOMPARE(record->waiting(), actions.size());
    QCOMPARE(historyIn(dir.path()), QList<RecordedAction>{});
    // A ban waiting for the record names its player in the banlist all the same.
    QCOMPARE(record->noteFor("10.0.0.7")->playerName, actions.first().playerName);
    QCOMPARE(caught.size(), 0);

    // Three actions wait; in the NextAction case the kick recorded later is not part of this
    // count, and caughtUp reports only these three.
    int waited = int(actions.size());
    switch (CatchUp(catchUp)) {
    case CatchUp::Timer:
        lock->release();
        // 4999 ms is one short of retryMs, so nothing is retried yet; the next millisecond
        // triggers the retry.
        clock.advance(4999);
        settle(*record);
        QCOMPARE(caught.size(), 0);
        clock.advance(1);
        settle(*record);
        break;
    case CatchUp::NextAction: {
        lock->release();
        RecordedAction kick =
            action(RecordedAction::Kick, "Bo", "10.0.0.9:1", "2026-12-13T09:00:00");
        actions << kick;
        record->record(kick);
        settle(*record);
        break;
    }
    case CatchUp::NextStart: {
        // The record is destroyed while writes still fail, so the actions stay in the journal; the
        // lock is released only after that.
        record.reset();
        lock.reset();
        QCOMPARE(modeOf(journal), 0600);
        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const RecordJournal::Decoded kept = RecordJournal::decode(file.readAll());
        // The journal decodes whole and holds every action in recording order.
        QVERIFY(kept.complete());
        QCOMPARE(kept.actions, actions);
        // The next start runs without the fault statements, so its writes succeed.
        options.store.statements.clear();
        record = std::make_unique<BanRecord>(options);
        QSignalSpy caughtAtStart(record.get(), &BanRecord::caughtUp);
        QVERIFY(record->open(dir.path()).opened());
        // Named before they are written back.
        QCOMPARE(record->noteFor("10.0.0.7")->playerName, actions.first().playerName);
        settle(*record);
        QCOMPARE(caughtAtStart.size(), 1);
        // All three waiting actions are reported in a single catch-up.
        QCOMPARE(caughtAtStart.at(0).at(0).toInt(), waited);
        QCOMPARE(record->waiting(), 0);
        QCOMPARE(historyIn(dir.path()), actions);
        QVERIFY(!QFile::exists(journal));
        return;
    }
    }
    QCOMPARE(caught.size(), 1);
    QCOMPARE(caught.at(0).at(0).toInt(), waited);
    QCOMPARE(record->waiting(), 0);
    QCOMPARE(historyIn(dir.path()), actions);
    // The journal held them while they waited, and went with them.
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(failed.size(), 1);
}

void TestBanRecord::unreadableJournal_data() {
    // Columns: the journal's bytes, and how many of the first shapes can still be read from it.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("readable"); // of shapes(), the first ones
    const QByteArray good = RecordJournal::encode(shapes());
    QJsonObject root = QJsonDocument::fromJson(good).object();
    QJsonArray list = root.value("actions").toArray();
    QJsonObject last = list.last().toObject();
    // A string where a number belongs damages only the last action; the two before it still
    // decode.
    last.insert("consoleId", "seven");
    list.replace(list.size() - 1, last);
    root.insert("actions", list);
    QTest::newRow("one action damaged") << QJsonDocument(root).toJson() << 2;
    QByteArray cut = good;
    // Cutting 10 bytes off the end breaks the JSON, so nothing can be read.
    cut.chop(10);
    QTest::newRow("cut short") << cut << 0;
    QTest::newRow("no journal") << QByteArray("{\"format\": \"something else\", \"actions\": []}")
                                << 0;
    QByteArray newer = good;
    // A version number it does not know makes the whole journal unreadable.
    newer.replace("\"version\": 1", "\"version\": 2");
    QTest::newRow("a newer journal") << newer << 0;
    QTest::newRow("binary") << QByteArray("\x00\xff\x10{[\"", 6) << 0;
}

// Every unreadable journal is moved to .bad and reported in journalProblem without stopping the
// open, and the actions that did decode still reach the history.
void TestBanRecord::unreadableJournal() {
    QFETCH(QByteArray, content);
    QFETCH(int, readable);
    QTemporaryDir dir;
    const QString journal = RecordOutbox::journalPathIn(dir.path());
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    BanRecord record;
    QSignalSpy caught(&record, &BanRecord::caughtUp);
    const BanRecord::Opening opening = record.open(dir.path());
    QVERIFY(opening.opened());
    QVERIFY2(opening.journalProblem.contains(journal + ".bad"), qPrintable(opening.journalProblem));
    settle(record);
    QCOMPARE(historyIn(dir.path()), shapes().first(readable));
    QCOMPARE(caught.size(), readable > 0 ? 1 : 0);
    // The file is kept as it was for whoever can read it, and never read again.
    QFile aside(journal + ".bad");
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), content);
    QVERIFY(!QFile::exists(journal));
}

// Another program's journal appears while ours cannot write. Our failed submit must add to that
// journal rather than replace it, close must leave both actions in it, and the next open must
// write them back.
void TestBanRecord::anotherCopysWaitingActionsStay() {
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
    const QString journal = RecordOutbox::journalPathIn(dir.path());
    QVERIFY(BanRecordStore().open(path, BanRecordStore::Mode::ReadWrite).opened());
    auto journaled = [&journal] {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) ? RecordJournal::decode(file.readAll()).actions
                                              : QList<RecordedAction>{};
    };
    std::optional<Locker> lock(path);
    QVERIFY(lock->held());
    BanRecordStore::Options options;
    options.busyWaitMs = 0;
    RecordOutbox ours;
    QVERIFY(ours.open(dir.path(), options).record.opened());
    // Another copy of the program in the same folder ends meanwhile with an action waiting.
    const RecordedAction theirs =
        action(RecordedAction::Warn, "Theirs", "10.0.0.1:1", "2026-12-13T08:00:00");
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RecordJournal::encode({theirs}));
    }
    const RecordedAction mine =
        action(RecordedAction::Kick, "Mine", "10.0.0.2:1", "2026-12-13T08:01:00");
    // Under the lock the submit fails and the action is added after the one already in the
    // journal.
    QCOMPARE(ours.submit(mine).kind, RecordOutbox::Change::Kind::Failed);
    QCOMPARE(journaled(), (QList<RecordedAction>{theirs, mine}));
    // close returns an empty text here and leaves the journal as it is.
    QCOMPARE(ours.close(), QString());
    QCOMPARE(journaled(), (QList<RecordedAction>{theirs, mine}));

    lock.reset();
    RecordOutbox next;
    QVERIFY(next.open(dir.path(), options).record.opened());
    // The retry writes both journaled actions and reports CaughtUp with a count of 2.
    QCOMPARE(next.retry(), (RecordOutbox::Change{RecordOutbox::Change::Kind::CaughtUp, {}, 2}));
    QCOMPARE(historyIn(dir.path()), (QList<RecordedAction>{theirs, mine}));
    QVERIFY(!QFile::exists(journal));
}

// The texts are checked word for word: a count of 1 gives action and 3 gives actions, after an em
// dash.
void TestBanRecord::reportTexts() {
    QCOMPARE(BanRecord::failureLines("database is locked", 3).join(' '),
             QString::fromUtf8("The record cannot be written: database is locked \u2014 3 actions "
                               "waiting"));
    QCOMPARE(BanRecord::failureLines("database is locked", 1).join(' '),
             QString::fromUtf8("The record cannot be written: database is locked \u2014 1 action "
                               "waiting"));
    QCOMPARE(BanRecord::catchUpLines(2).join(' '),
             QStringLiteral("The record is written again: 2 waiting actions caught up"));
}

QTEST_GUILESS_MAIN(TestBanRecord)
#include "tst_banrecord.moc"
