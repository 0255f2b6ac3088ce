#pragma once

#include "admin/actionrecord.h"
#include "record/banrecordstore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class Clock;
class ClockTimer;
class RecordOutbox;

// The record as the window uses it: the player actions write to it and the banlist reads
// its notes. Writing costs the window's thread no more than handing the action over: the
// database lives on a thread of its own, with its own connection, and writes there in the
// order the actions came. The notes of the last bans are kept here as well, so that the
// banlist never waits for the database.
//
// An action the file does not take is not lost (see RecordOutbox): it waits, is written
// with the next action or at the next retry (every retryMs on the clock while anything
// waits), and what still waits when the record closes goes to the journal beside it. The
// first failure of a run and its catch-up are announced through writeFailed() and
// caughtUp(); the texts for them are failureLines() and catchUpLines().
//
// Before open() the record takes actions and drops them. A record that could not be
// opened keeps them for the journal, which the next start writes into it.
class BanRecord final : public QObject, public ActionRecorder, public BanNotes {
    Q_OBJECT
public:
    struct Options {
        // The clock of the retries; nullptr: the system's.
        Clock *clock = nullptr;
        qint64 retryMs = 5000;
        BanRecordStore::Options store;
    };

    struct Opening : BanRecordStore::Opening {
        // The journal of the last run could not be read, in words; empty when it was.
        QString journalProblem;
    };

    explicit BanRecord(QObject *parent = nullptr);
    explicit BanRecord(const Options &options, QObject *parent = nullptr);
    // Finishes the writes already handed over, puts what still waits into the journal,
    // then closes the database.
    ~BanRecord() override;

    // Opens (creating or migrating it) the record file in folder, reads its notes and
    // takes back the journal of the last run; waits for the record's thread to do it.
    // The journal's actions are written just after, off the window's thread.
    Opening open(const QString &folder);
    bool isOpen() const { return m_open; }

    void record(const RecordedAction &action) override;
    std::optional<BanNote> noteFor(const QString &host) const override;

    // Waits until every action handed over so far is written or waits.
    void flush();
    // Actions that wait for the record to take them, as of the last write on the
    // record's thread (after flush(): of every action handed over).
    int waiting() const;
    // Writes what waits now, without waiting for the next retry.
    void retry();

    // The two banner lines of writeFailed and caughtUp; joined by a blank they are the
    // console log's line.
    static QStringList failureLines(const QString &reason, int waiting);
    static QStringList catchUpLines(int caughtUp);

signals:
    // The record took no write and actions wait (0: none yet, the record refused writes
    // as it opened); said once until the record is written again.
    void writeFailed(const QString &reason, int waiting);
    // The record took a write again after writeFailed: caughtUp actions that had waited
    // are in it now.
    void caughtUp(int caughtUp);

private:
    // On the record's thread: hands a change back to the window's thread.
    void tell(int kind, const QString &reason, int count);
    void told(int kind, const QString &reason, int count);

    Options m_options;
    std::unique_ptr<Clock> m_ownClock;
    ClockTimer *m_retry = nullptr;
    QThread m_thread;
    // Lives on m_thread; the outbox is made, used and destroyed there only.
    QObject *m_worker = nullptr;
    std::unique_ptr<RecordOutbox> m_outbox;
    QHash<QString, BanNote> m_notes;
    bool m_open = false;
    bool m_opened = false;
    std::atomic<int> m_waiting{0};
};
