#include "recordoutbox.h"

#include "admin/playeractions.h"
#include "record/recordjournal.h"
#include "storage/storedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOutbox, "sentrel.record.outbox")

namespace {

// Whether anything stands at path, a dangling link included.
bool present(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

struct JournalRead {
    QList<RecordedAction> actions;
    // Why the file (or some of its entries) could not be read; empty when all was read.
    QString problem;
};

JournalRead readJournal(const QString &path) {
    JournalRead out;
    if (!present(path))
        return out;
    const std::optional<QByteArray> bytes = StoredFile::read(path, RecordJournal::kMaxBytes);
    if (!bytes) {
        out.problem = QStringLiteral("it cannot be read");
        return out;
    }
    const RecordJournal::Decoded decoded = RecordJournal::decode(*bytes);
    out.actions = decoded.actions;
    if (!decoded.problem.isEmpty())
        out.problem = decoded.problem;
    else if (decoded.unreadable > 0)
        out.problem =
            decoded.unreadable == 1
                ? QStringLiteral("1 of its actions is not readable")
                : QStringLiteral("%1 of its actions are not readable").arg(decoded.unreadable);
    return out;
}

} // namespace

const QString RecordOutbox::kJournalName = BanRecordStore::kFileName + QStringLiteral(".waiting");

QString RecordOutbox::journalPathIn(const QString &folder) {
    return QDir(folder).filePath(kJournalName);
}

RecordOutbox::~RecordOutbox() {
    close();
}

RecordOutbox::Opening RecordOutbox::open(const QString &folder,
                                         const BanRecordStore::Options &options) {
    Opening opening;
    m_journalPath = journalPathIn(folder);
    opening.record =
        m_store.open(BanRecordStore::pathIn(folder), BanRecordStore::Mode::ReadWrite, options);
    if (!opening.record.opened()) {
        // The journal is left for a start that has a record to write it to; what this
        // run cannot write joins it.
        m_closedReason = QStringLiteral("it could not be opened (%1)").arg(opening.record.message);
        return opening;
    }
    opening.notes = m_store.banNotes();

    JournalRead journal = readJournal(m_journalPath);
    if (!journal.problem.isEmpty()) {
        // Kept for whoever can make sense of it; the actions that could be read are put
        // back into a journal of their own until they are written.
        const std::optional<QString> aside = StoredFile::keepAside(m_journalPath);
        opening.journalProblem =
            QStringLiteral("The waiting actions of the last run cannot all be read: ") +
            journal.problem +
            (aside ? QStringLiteral("; the file was kept as ") + QDir::toNativeSeparators(*aside)
                   : QStringLiteral("; it could not be moved aside"));
        m_waiting = journal.actions;
        if (aside && !m_waiting.isEmpty())
            settleJournal();
    } else {
        m_waiting = journal.actions;
        m_journaled = journal.actions;
    }
    // The notes follow the bans that wait as well: the banlist names them already.
    for (const RecordedAction &a : std::as_const(m_waiting))
        if ((a.action == RecordedAction::Ban || a.action == RecordedAction::InstantBan) &&
            a.outcome == RecordedAction::Done)
            opening.notes.insert(PlayerAdmin::hostOf(a.playerAddress),
                                 {a.playerName, a.text, a.time});

    // The last run's actions written now are told like any other catch-up.
    m_replaying = !m_waiting.isEmpty();
    if (!opening.record.unwritable.isEmpty())
        opening.change = fail(opening.record.unwritable);
    return opening;
}

RecordOutbox::Change RecordOutbox::submit(const RecordedAction &action) {
    m_waiting.append(action);
    if (!m_store.isOpen()) {
        const Change change = fail(m_closedReason);
        settleJournal();
        return change;
    }
    return write(1);
}

RecordOutbox::Change RecordOutbox::retry() {
    if (!m_store.isOpen())
        return {};
    if (!m_waiting.isEmpty())
        return write(0);
    if (!m_failing)
        return {};
    // Nothing waits, but the record refused writes at its start: is it writable now?
    if (!m_store.probeWrite().isEmpty())
        return {};
    m_failing = false;
    return {Change::Kind::CaughtUp, QString(), 0};
}

RecordOutbox::Change RecordOutbox::write(int fresh) {
    const QString error = m_store.appendAll(m_waiting);
    if (!error.isEmpty()) {
        const Change change = fail(error);
        // A retry that found the file as it was leaves the journal as it is.
        if (m_journaled != m_waiting)
            settleJournal();
        return change;
    }
    const int waited = int(m_waiting.size()) - fresh;
    m_waiting.clear();
    if (!m_journaled.isEmpty())
        settleJournal();
    const bool tell = m_failing || m_replaying;
    m_failing = m_replaying = false;
    if (!tell)
        return {};
    return {Change::Kind::CaughtUp, QString(), waited};
}

RecordOutbox::Change RecordOutbox::fail(const QString &reason) {
    if (m_failing)
        return {};
    m_failing = true;
    qCWarning(lcOutbox) << "The record cannot be written:" << reason;
    return {Change::Kind::Failed, reason, int(m_waiting.size())};
}

QString RecordOutbox::settleJournal() {
    if (m_journalPath.isEmpty())
        return {};
    // Another copy of the program in the same folder may have left its own actions
    // there: they stay, ours are replaced by what waits now.
    JournalRead journal = readJournal(m_journalPath);
    // One damaged meanwhile is kept for whoever can read it; what could be read of it
    // goes on.
    if (!journal.problem.isEmpty())
        StoredFile::keepAside(m_journalPath);
    QList<RecordedAction> ours = m_journaled;
    QList<RecordedAction> content;
    for (const RecordedAction &a : std::as_const(journal.actions)) {
        if (const qsizetype at = ours.indexOf(a); at >= 0)
            ours.removeAt(at);
        else
            content.append(a);
    }
    content += m_waiting;
    QString error;
    if (content.isEmpty()) {
        if (present(m_journalPath) && !QFile::remove(m_journalPath))
            error = QStringLiteral("the journal %1 cannot be removed")
                        .arg(QDir::toNativeSeparators(m_journalPath));
    } else {
        error = StoredFile::write(m_journalPath, RecordJournal::encode(content));
    }
    if (error.isEmpty()) {
        m_journaled = m_waiting;
        m_journalTroubleSaid = false;
    } else if (!m_journalTroubleSaid) {
        m_journalTroubleSaid = true;
        qCWarning(lcOutbox) << "The journal of waiting actions cannot be written:" << error;
    }
    return error;
}

QString RecordOutbox::close() {
    QString error;
    if (!m_waiting.isEmpty() || !m_journaled.isEmpty())
        error = settleJournal();
    m_store.close();
    m_journalPath.clear();
    return error;
}
