// The record of player actions: its file (created owner-only, its schema version, an
// older file brought up to date, a damaged or foreign one kept aside and never written),
// the history's filters and the notes the banlist takes names and reasons from.
#include "admin/banlistmodel.h"
#include "record/banrecord.h"
#include "record/banrecordstore.h"
#include "record/historyquery.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

using Status = BanRecordStore::Opening::Status;

QDateTime utc(const char *text) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t;
}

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

int modeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QStringList entriesOf(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Writes a file of the first schema as an earlier program would have left it.
void writeVersionOne(const QString &path) {
    {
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
        QVERIFY(q.exec("PRAGMA user_version = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase("v1");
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
};

void TestBanRecord::sinceDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("day") << "2026-12-13"
                         << "2026-12-13T00:00:00.000Z";
    QTest::newRow("minute") << "2026-12-13T08:05"
                            << "2026-12-13T08:05:00.000Z";
    QTest::newRow("second, Z") << "2026-12-13T08:05:09Z"
                               << "2026-12-13T08:05:09.000Z";
    QTest::newRow("no such day") << "2026-02-30"
                                 << "";
    QTest::newRow("hour 24") << "2026-12-13T24:00"
                             << "";
    QTest::newRow("blank") << ""
                           << "";
    QTest::newRow("other digits") << QString::fromUtf8("٢٠٢٦-12-13") << "";
    QTest::newRow("quote") << "2026-12-13' OR 1=1 --"
                           << "";
    QTest::newRow("offset") << "2026-12-13T08:05+02:00"
                            << "";
}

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
    const mode_t old = ::umask(0);
    BanRecordStore store;
    const BanRecordStore::Opening opening = store.open(path, BanRecordStore::Mode::ReadWrite);
    QVERIFY(store.append(action(RecordedAction::Ban, "A", "10.0.0.1", "2026-12-13T08:00:00"))
                .isEmpty());
    ::umask(old);
    QVERIFY2(opening.opened(), qPrintable(opening.message));
    QCOMPARE(store.version(), BanRecordStore::kSchemaVersion);
    QCOMPARE(modeOf(path), 0600);
    for (const QString &name : entriesOf(dir.path()))
        QCOMPARE(modeOf(dir.filePath(name)), 0600);
    store.close();

    // A file that somebody opened up is closed again.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(store.open(path, BanRecordStore::Mode::ReadWrite).opened());
    QCOMPARE(modeOf(path), 0600);
}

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
    QCOMPARE(all.first().time, utc("2026-01-02T03:04:05"));
    // The old ban is known by its address without the port.
    const QHash<QString, BanNote> notes = store.banNotes();
    QCOMPARE(notes.value(QStringLiteral("10.0.0.9")).playerName, QStringLiteral("Oldtimer"));
}

void TestBanRecord::unusableFiles_data() {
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
        for (qsizetype i = 4096; i < damaged.size() && i < 4096 * 3; ++i)
            damaged[i] = char(0x5a);
    }
    QTest::newRow("not a database")
        << QByteArray("just some text\n", 15) << int(Status::Damaged) << true;
    QTest::newRow("damaged pages") << damaged << int(Status::Damaged) << true;
    QTest::newRow("newer schema") << QByteArray() << int(Status::Unavailable) << false;
}

void TestBanRecord::unusableFiles() {
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(bool, movedAside);
    QTemporaryDir dir;
    const QString path = BanRecordStore::pathIn(dir.path());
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

    BanRecord record;
    const BanRecordStore::Opening opening = record.open(dir.path());
    QCOMPARE(int(opening.status), status);
    QVERIFY(!opening.message.isEmpty());
    QVERIFY(!record.isOpen());
    // The program goes on: actions are taken and dropped.
    record.record(action(RecordedAction::Ban, "A", "10.0.0.1", "2026-12-13T08:00:00"));
    record.flush();
    QVERIFY(!record.noteFor("10.0.0.1"));

    const QString kept = movedAside ? path + ".bad" : path;
    QCOMPARE(opening.keptAside, movedAside ? kept : QString());
    QFile f(kept);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    // Nothing new stands in its place until the next start.
    QCOMPARE(QFile::exists(path), !movedAside);
}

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
    QTest::newRow("all, oldest first")
        << none << none << none << QStringList{"Zed", "50%_off", "zedd", "O'Brien"};
    QTest::newRow("profile") << "Other" << none << none << QStringList{"zedd"};
    QTest::newRow("profile exactly") << "other" << none << none << QStringList{};
    QTest::newRow("since day") << none << "2026-12-12" << none
                               << QStringList{"Zed", "zedd", "O'Brien"};
    QTest::newRow("since minute") << none << "2026-12-12T10:31" << none
                                  << QStringList{"Zed", "O'Brien"};
    QTest::newRow("player, case aside") << none << none << "ZED" << QStringList{"Zed", "zedd"};
    QTest::newRow("percent is a percent") << none << none << "%" << QStringList{"50%_off"};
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
        QVERIFY(!record.noteFor("10.0.0.8"));
        // Closing finishes the writes handed over.
    }
    BanRecord record;
    QVERIFY(record.open(dir.path()).opened());
    QCOMPARE(record.noteFor("10.0.0.7"), (BanNote{"Ann", ban.text, ban.time}));
    BanRecordStore reader;
    QVERIFY(
        reader.open(BanRecordStore::pathIn(dir.path()), BanRecordStore::Mode::ReadOnly).opened());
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
    model.setNotes(&record);
    // The server lists the address with another port, or none.
    model.setEntries({{"10.0.0.7", {}, {}, {}}, {"10.0.0.70", {}, {}, {}}});
    QCOMPARE(model.data(model.index(0, BanlistModel::PlayerName)).toString(),
             QStringLiteral("Ann"));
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

QTEST_GUILESS_MAIN(TestBanRecord)
#include "tst_banrecord.moc"
