#include "banrecord.h"

#include "admin/playeractions.h"

#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcRecord, "sentrel.record")

BanRecord::BanRecord(QObject *parent) : QObject(parent) {
    m_thread.setObjectName(QStringLiteral("sentrel-record"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

BanRecord::~BanRecord() {
    // Queued after every write handed over, so those are done first.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_store.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

BanRecordStore::Opening BanRecord::open(const QString &folder) {
    BanRecordStore::Opening opening;
    QHash<QString, BanNote> notes;
    const QString path = BanRecordStore::pathIn(folder);
    QMetaObject::invokeMethod(
        m_worker,
        [this, &opening, &notes, path] {
            m_store = std::make_unique<BanRecordStore>();
            opening = m_store->open(path, BanRecordStore::Mode::ReadWrite);
            if (opening.opened())
                notes = m_store->banNotes();
            else
                m_store.reset();
        },
        Qt::BlockingQueuedConnection);
    m_open = opening.opened();
    m_notes = notes;
    if (!m_open)
        qCWarning(lcRecord) << "No ban record:" << path << opening.message << opening.keptAside;
    return opening;
}

void BanRecord::record(const RecordedAction &action) {
    if (!m_open)
        return;
    if ((action.action == RecordedAction::Ban || action.action == RecordedAction::InstantBan) &&
        action.outcome == RecordedAction::Done)
        m_notes.insert(PlayerAdmin::hostOf(action.playerAddress),
                       {action.playerName, action.text, action.time});
    QMetaObject::invokeMethod(
        m_worker,
        [this, action] {
            if (!m_store)
                return;
            const QString error = m_store->append(action);
            if (error.isEmpty())
                return;
            // Said once: a full disk would otherwise fill the log as well.
            if (m_failedWrites.fetch_add(1) == 0)
                qCWarning(lcRecord) << "The ban record could not be written:" << error;
        },
        Qt::QueuedConnection);
}

std::optional<BanNote> BanRecord::noteFor(const QString &host) const {
    const auto it = m_notes.constFind(host);
    if (it == m_notes.constEnd())
        return std::nullopt;
    return *it;
}

void BanRecord::flush() {
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}

int BanRecord::failedWrites() const {
    return m_failedWrites.load();
}
