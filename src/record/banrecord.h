#pragma once

#include "admin/actionrecord.h"
#include "record/banrecordstore.h"

#include <QHash>
#include <QObject>
#include <QThread>

#include <atomic>

#include <memory>

// The record as the window uses it: the player actions write to it and the banlist reads
// its notes. Writing costs the window's thread no more than handing the action over: the
// database lives on a thread of its own, with its own connection, and writes there in the
// order the actions came. The notes of the last bans are kept here as well, so that the
// banlist never waits for the database.
//
// Until open() has succeeded (and after it failed) the record takes actions and drops
// them, and knows no notes: the program goes on without it.
class BanRecord final : public QObject, public ActionRecorder, public BanNotes {
    Q_OBJECT
public:
    explicit BanRecord(QObject *parent = nullptr);
    // Finishes the writes already handed over, then closes the database.
    ~BanRecord() override;

    // Opens (creating or migrating it) the record file in folder and reads its notes;
    // waits for the record's thread to do it.
    BanRecordStore::Opening open(const QString &folder);
    bool isOpen() const { return m_open; }

    void record(const RecordedAction &action) override;
    std::optional<BanNote> noteFor(const QString &host) const override;

    // Waits until every action handed over so far is written.
    void flush();
    // Writes that failed since the record was opened.
    int failedWrites() const;

private:
    QThread m_thread;
    // Lives on m_thread; the store is made, used and destroyed there only.
    QObject *m_worker = nullptr;
    std::unique_ptr<BanRecordStore> m_store;
    QHash<QString, BanNote> m_notes;
    bool m_open = false;
    std::atomic<int> m_failedWrites{0};
};
