#pragma once

#include "admin/actionrecord.h"
#include "record/banrecordstore.h"

#include <QHash>
#include <QList>
#include <QString>

// The record's writer: every action handed to it ends up in the record file, in the
// order it came, however long the file refuses writes (another program holding a lock,
// a read-only file or folder, a full disk). An action the file does not take waits here
// with those behind it, and all that wait are written together, in order, as soon as the
// file takes a write again: at the next action or the next retry(). What still waits at
// close() goes to a journal beside the record file (owner-only), which the next open()
// takes back; the journal is rewritten whenever the waiting actions change, so a crash
// loses nothing either.
//
// Of a run of failures only the first is told (Change::Failed), and the catch-up that
// ends it (Change::CaughtUp): a full disk would otherwise repeat itself with every
// action.
//
// A record that could not be opened at all keeps every action waiting for the journal,
// so the next start (with a new or mended record) writes them.
//
// Not thread-safe: made, used and destroyed on the record's thread.
class RecordOutbox {
public:
    static const QString kJournalName;
    static QString journalPathIn(const QString &folder);

    struct Change {
        enum class Kind { None, Failed, CaughtUp };
        Kind kind = Kind::None;
        // Failed: why the record takes no write.
        QString reason;
        // Failed: the actions waiting. CaughtUp: the actions written that had waited.
        int count = 0;

        bool operator==(const Change &) const = default;
    };

    struct Opening {
        BanRecordStore::Opening record;
        QHash<QString, BanNote> notes;
        // The journal of a last run that could not be read, in words; the file was kept
        // aside. Empty when there was none or it was read.
        QString journalProblem;
        // Failed when the record opened but takes no write (the first of a run).
        Change change;
    };

    RecordOutbox() = default;
    ~RecordOutbox();
    RecordOutbox(const RecordOutbox &) = delete;
    RecordOutbox &operator=(const RecordOutbox &) = delete;

    // Opens the record in folder and takes back the journal a last run left there; its
    // actions wait until the next retry() or action writes them.
    Opening open(const QString &folder,
                 const BanRecordStore::Options &options = BanRecordStore::Options{});
    bool isOpen() const { return m_store.isOpen(); }

    Change submit(const RecordedAction &action);
    // Writes what waits, or (with nothing waiting after a failure) tries whether the
    // record takes writes again.
    Change retry();
    const QList<RecordedAction> &waiting() const { return m_waiting; }

    // Puts what still waits into the journal and closes the record. Empty when nothing
    // is lost, otherwise why the journal could not be written (the actions are then in
    // waiting() still).
    QString close();

private:
    Change write(int fresh);
    Change fail(const QString &reason);
    QString settleJournal();

    BanRecordStore m_store;
    QString m_journalPath;
    // Why the record cannot be written while it is not open.
    QString m_closedReason;
    QList<RecordedAction> m_waiting;
    // The actions of this run that the journal holds now: the rest of it belongs to
    // another copy of the program that shares the folder.
    QList<RecordedAction> m_journaled;
    bool m_failing = false;
    // The journal of the last run is being written back.
    bool m_replaying = false;
    bool m_journalTroubleSaid = false;
};
