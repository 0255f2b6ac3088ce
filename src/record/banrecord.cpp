/*
 * Runs a RecordOutbox on a worker thread, so the window's thread only queues actions and reads
 * back a waiting count and the ban notes. open() and the destructor block on the worker, while
 * record() and retry() queue lambdas that run there in order. Results come back through tell(),
 * which queues told() onto this object; told() starts or stops the retry timer and emits the
 * signals. m_notes is filled at opening and then updated here by each completed ban, so noteFor()
 * never touches the database.
 */
#include "banrecord.h"

#include "admin/playeractions.h"
#include "record/historyquery.h"
#include "record/recordoutbox.h"
#include "util/clock.h"
#include "util/clocktimer.h"

#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcRecord, "sentrel.record")

namespace {

using Kind = RecordOutbox::Change::Kind;

// One action as the history prints it, for the log when nothing else can keep it.
QString lineOf(const RecordedAction &a) {
    return QStringList{
        History::storedTime(a.time),  a.profile, a.server, a.action, a.playerName, a.playerAddress,
        QString::number(a.consoleId), a.text,    a.outcome}
        .join(u'\t');
}

} // namespace

BanRecord::BanRecord(QObject *parent) : BanRecord(Options{}, parent) {}

BanRecord::BanRecord(const Options &options, QObject *parent)
    : QObject(parent), m_options(options) {
    Clock *clock = options.clock;
    // Without an injected clock the record owns a SystemClock, which m_ownClock keeps alive for as
    // long as the timer uses it.
    if (!clock) {
        m_ownClock = std::make_unique<SystemClock>();
        clock = m_ownClock.get();
    }
    m_retry = new ClockTimer(clock, options.retryMs, this);
    connect(m_retry, &ClockTimer::timeout, this, &BanRecord::retry);
    m_thread.setObjectName(QStringLiteral("sentrel-record"));
    // The worker has no parent so that it can move to the thread; the thread's finished signal
    // deletes it there.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

BanRecord::~BanRecord() {
    // Before the clock it runs on, which may be ours.
    delete m_retry;
    m_retry = nullptr;
    // Queued after every write handed over, so those are done first.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            if (!m_outbox)
                return;
            // The waiting list is taken before close(), so its actions can still be logged if
            // closing fails.
            const QList<RecordedAction> waiting = m_outbox->waiting();
            const QString error = m_outbox->close();
            // The last place left to keep them.
            if (!error.isEmpty()) {
                qCWarning(lcRecord).noquote()
                    << "Neither the record nor its journal can be written (" + error +
                           "); these actions are not recorded:";
                for (const RecordedAction &a : waiting)
                    qCWarning(lcRecord).noquote() << lineOf(a);
            }
            m_outbox.reset();
        },
        Qt::BlockingQueuedConnection);
    // Quitting comes after the blocking call, so the outbox is gone before the thread stops and
    // deletes the worker.
    m_thread.quit();
    m_thread.wait();
}

BanRecord::Opening BanRecord::open(const QString &folder) {
    RecordOutbox::Opening opening;
    const BanRecordStore::Options storeOptions = m_options.store;
    // The opening is captured by reference, which holds only because this call waits until the
    // worker has filled it.
    QMetaObject::invokeMethod(
        m_worker,
        [this, &opening, folder, storeOptions] {
            m_outbox = std::make_unique<RecordOutbox>();
            opening = m_outbox->open(folder, storeOptions);
            m_waiting = int(m_outbox->waiting().size());
        },
        Qt::BlockingQueuedConnection);
    // From here on record() and retry() reach m_outbox, even when the record did not open, so
    // actions still reach the outbox for the journal.
    m_opened = true;
    m_open = opening.record.opened();
    m_notes = opening.notes;
    if (!m_open)
        qCWarning(lcRecord) << "No ban record:" << BanRecordStore::pathIn(folder)
                            << opening.record.message << opening.record.keptAside;
    // A change reported while opening is already on this thread, so told() is called directly
    // rather than through tell().
    if (opening.change.kind != Kind::None)
        told(int(opening.change.kind), opening.change.reason, opening.change.count);
    // The last run's actions go in now, off the window's thread.
    if (m_open && m_waiting.load() > 0)
        retry();
    Opening out;
    static_cast<BanRecordStore::Opening &>(out) = opening.record;
    out.journalProblem = opening.journalProblem;
    return out;
}

void BanRecord::record(const RecordedAction &action) {
    // Before open() there is no outbox, so the action is dropped.
    if (!m_opened)
        return;
    // Only a completed ban or instant ban becomes a note, keyed by the address's host; a later ban
    // of the same host replaces the earlier note.
    if ((action.action == RecordedAction::Ban || action.action == RecordedAction::InstantBan) &&
        action.outcome == RecordedAction::Done)
        m_notes.insert(PlayerAdmin::hostOf(action.playerAddress),
                       {action.playerName, action.text, action.time});
    QMetaObject::invokeMethod(
        m_worker,
        [this, action] {
            // The action is captured by value, so the caller's object may be gone before the
            // worker runs.
            const RecordOutbox::Change change = m_outbox->submit(action);
            m_waiting = int(m_outbox->waiting().size());
            tell(int(change.kind), change.reason, change.count);
        },
        Qt::QueuedConnection);
}

void BanRecord::retry() {
    if (!m_opened)
        return;
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            const RecordOutbox::Change change = m_outbox->retry();
            m_waiting = int(m_outbox->waiting().size());
            tell(int(change.kind), change.reason, change.count);
        },
        Qt::QueuedConnection);
}

void BanRecord::tell(int kind, const QString &reason, int count) {
    if (Kind(kind) == Kind::None)
        return;
    // Queued to this object: gone with it when the record closes first.
    QMetaObject::invokeMethod(
        this, [this, kind, reason, count] { told(kind, reason, count); }, Qt::QueuedConnection);
}

void BanRecord::told(int kind, const QString &reason, int count) {
    if (Kind(kind) == Kind::Failed) {
        // Only an open record can take the actions later in this run; the others wait
        // for the journal.
        if (m_open)
            m_retry->start();
        emit writeFailed(reason, count);
    } else if (Kind(kind) == Kind::CaughtUp) {
        // Catching up stops the retries; the timer starts again only at the next failure.
        m_retry->stop();
        emit caughtUp(count);
    }
}

std::optional<BanNote> BanRecord::noteFor(const QString &host) const {
    const auto it = m_notes.constFind(host);
    if (it == m_notes.constEnd())
        return std::nullopt;
    return *it;
}

void BanRecord::flush() {
    // An empty lambda that blocks on the worker returns only after every lambda queued before it
    // has run.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}

int BanRecord::waiting() const {
    return m_waiting.load();
}

// For example, reason "disk full" with 3 waiting gives "disk full — 3 actions waiting" as the
// second line.
QStringList BanRecord::failureLines(const QString &reason, int waiting) {
    QString detail = reason;
    if (waiting > 0)
        detail += (waiting == 1 ? QStringLiteral(" \u2014 1 action waiting")
                                : QStringLiteral(" \u2014 %1 actions waiting").arg(waiting));
    return {QStringLiteral("The record cannot be written:"), detail};
}

QStringList BanRecord::catchUpLines(int caughtUp) {
    // A catch-up of zero actions still gets the heading, with an empty second line.
    if (caughtUp <= 0)
        return {QStringLiteral("The record is written again"), QString()};
    return {QStringLiteral("The record is written again:"),
            caughtUp == 1 ? QStringLiteral("1 waiting action caught up")
                          : QStringLiteral("%1 waiting actions caught up").arg(caughtUp)};
}
