/*
 * Builds and interprets the Apply Settings exchange. applyBatch turns the pending changes into set
 * commands, and sendChanges sends them over the console, making one reconnect attempt when the
 * batch never went out. readApplyOutcome then turns whatever came back into stored values,
 * per-change acceptance flags and console log text. Replies that arrived are read one per change.
 * After a lost reply, the changed rows are queried back instead and each read value is compared
 * with the one sent. Once a reply has been read, the sent changes leave the pending list, while
 * edits made during the wait stay.
 */
#include "apply.h"

#include "console/bfcp.h"
#include "console/wire.h"
#include "server/servercontext.h"

#include <QPointer>

#include <cmath>

namespace Settings {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// The two leading CRLFs leave a blank line before the header; at 14:05 it reads "====== 14:05
// Applying New Settings =====".
QString applyHeader(const QTime &now) {
    return kCrLf + kCrLf + QStringLiteral("====== ") + now.toString(QStringLiteral("hh:mm")) +
           QStringLiteral(" Applying New Settings =====") + kCrLf;
}

QStringList applyBatch(const QList<PendingChange> &sent) {
    QStringList batch;
    for (const PendingChange &change : sent)
        batch.append(change.command);
    return batch;
}

ApplyResult readApplyReplies(SettingsValues &values, const QList<PendingChange> &sent,
                             const QStringList &replies) {
    ApplyResult result;
    // Replies must pair one for one with the sent changes, and an empty batch counts as a failure
    // too. In both cases nothing is stored and the pending list is left untouched, so another try
    // sends the same changes.
    if (sent.isEmpty() || replies.size() != sent.size()) {
        result.log = kCrLf + QStringLiteral("> Error Applying New Settings") + kCrLf;
        return result;
    }
    result.ok = true;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const PendingChange &change = sent[i];
        // A set command the server took prints nothing, so only the no-output reply counts as
        // accepted; any other text is the refusal.
        const bool accepted = Wire::IsNoOutputReply(replies[i]);
        result.accepted.append(accepted);
        if (!accepted) {
            result.log += kCrLf + QStringLiteral("> Unable to set ") + change.command;
            continue;
        }
        QString stored = change.value();
        if (change.page == ServerPage && change.row == kConnectionTypeRow)
            stored += QChar(u'\0');
        values.setValue(change.page, change.row, stored);
        result.log += kCrLf + QStringLiteral("> ") + change.command;
    }
    // Only the last reply decides the summary. With three changes where the first is refused and
    // the last accepted, the log still ends in "New Settings Applied".
    result.log += kCrLf + kCrLf +
                  (Wire::IsNoOutputReply(replies.last())
                       ? QStringLiteral("========= New Settings Applied ========")
                       : QStringLiteral("========= Unable to Connect ========"));
    // removeOne drops one equal entry per sent change, so changes queued while the batch was out,
    // and unequal to those sent, stay pending.
    for (const PendingChange &change : sent)
        values.pending.removeOne(change);
    return result;
}

// Rows at or beyond the page's query list are set-only and get no query, so the result can be
// shorter than sent.
QStringList readBackQueries(const QList<PendingChange> &sent) {
    QStringList queries;
    for (const PendingChange &change : sent) {
        const QStringList &readable = queryList(change.page);
        if (change.row >= 0 && change.row < readable.size())
            queries.append(readable[change.row]);
    }
    return queries;
}

// Mirrors the skipping in readBackQueries. For sent server rows 0, 7 and 2, the queries are [row
// 0, row 2], and the indices are 0, -1 and 1. A change number outside sent also gives -1.
int readBackIndex(const QList<PendingChange> &sent, int change) {
    int index = 0;
    for (int i = 0; i < sent.size(); ++i) {
        const bool readable = sent[i].row >= 0 && sent[i].row < queryList(sent[i].page).size();
        if (i == change)
            return readable ? index : -1;
        if (readable)
            ++index;
    }
    return -1;
}

// The trailing NUL is removed and whitespace is trimmed on both sides. When both texts parse as
// numbers, they match within a relative tolerance of 1e-6 scaled by max(1, |sent|), so "0.50"
// equals "0.5". Otherwise the texts are compared without regard to case, so "Yes" equals "yes".
bool sameSettingValue(const QString &readBack, const QString &sent) {
    QString read = readBack;
    if (read.endsWith(QChar(u'\0')))
        read.chop(1);
    read = read.trimmed();
    const QString want = sent.trimmed();
    bool readIsNumber = false;
    bool wantIsNumber = false;
    const double r = read.toDouble(&readIsNumber);
    const double w = want.toDouble(&wantIsNumber);
    if (readIsNumber && wantIsNumber)
        return std::abs(r - w) <= 1e-6 * std::max(1.0, std::abs(w));
    return read.compare(want, Qt::CaseInsensitive) == 0;
}

// Both QPointers become null if the context or session is destroyed while a co_await is suspended,
// and every later step checks them.
QCoro::Task<ApplyExchange> sendChanges(ServerContext *context, QList<PendingChange> sent) {
    const QPointer<ServerContext> guard(context);
    const QPointer<BFCP> session(context->BfCon());
    const QStringList batch = applyBatch(sent);
    ApplyExchange out;
    ConsoleReply reply = co_await session->sendBatch(batch);
    // A map change or restart closes every console connection: a batch that could not go
    // out goes once more, unless the session was stopped meanwhile.
    const auto stopped = [&guard] {
        return !guard || guard->state() == ServerContext::SessionState::NotConnected;
    };
    // The batch is resent only when it was never written, the session still exists and it was not
    // stopped. The resend happens once, after a successful reconnect.
    if (session && !reply.written() && !stopped()) {
        const bool renewed = co_await ReconnectConsole(session);
        if (renewed && session && !stopped())
            reply = co_await session->sendBatch(batch);
    }
    // Returning an empty exchange (no replies, not lost) makes readApplyOutcome fall through to
    // readApplyReplies, whose size check fails and keeps the changes pending.
    if (!session || stopped())
        co_return out;
    if (reply.answered()) {
        out.replies = reply.texts;
        co_return out;
    }
    if (!reply.lost())
        co_return out;
    // The batch may already have been applied, so the values are read back rather than sent again.
    // With only set-only rows there is nothing to query, and readBack stays empty.
    out.lost = true;
    const QStringList queries = readBackQueries(sent);
    if (!queries.isEmpty())
        out.readBack = co_await ReadBack(session, queries);
    co_return out;
}

ApplyResult readApplyOutcome(SettingsValues &values, const QList<PendingChange> &sent,
                             const ApplyExchange &exchange) {
    if (!exchange.lost)
        return readApplyReplies(values, sent, exchange.replies);
    ApplyResult result;
    // ok is true whenever something was sent, even if no value could be read back.
    result.ok = !sent.isEmpty();
    QString summary;
    for (int i = 0; i < sent.size(); ++i) {
        const PendingChange &change = sent[i];
        const int index = readBackIndex(sent, i);
        // A missing read-back, or a change with no query (index -1), yields an empty string, which
        // the next check treats as unknown.
        const QString read =
            exchange.readBack && index >= 0 ? exchange.readBack->value(index) : QString();
        // A reply without its NUL, or the server's error text, tells nothing.
        const bool known = read.endsWith(QChar(u'\0')) && !read.startsWith(QLatin1String("Error"));
        const bool accepted = known && sameSettingValue(read, change.value());
        result.accepted.append(accepted);
        // An unknown outcome leaves the stored value as it was, since the server's state cannot be
        // told.
        if (!known) {
            result.log += kCrLf + QString::fromLatin1(kNoReplyLine) + change.command;
            summary = QString::fromLatin1(kNoReplySummary);
        } else if (accepted) {
            QString stored = change.value();
            if (change.page == ServerPage && change.row == kConnectionTypeRow)
                stored += QChar(u'\0');
            values.setValue(change.page, change.row, stored);
            result.log += kCrLf + QStringLiteral("> ") + change.command;
            summary = QStringLiteral("========= New Settings Applied ========");
        } else {
            // A refused change stores exactly what the server reported, including its trailing
            // NUL.
            values.setValue(change.page, change.row, read);
            result.log += kCrLf + QStringLiteral("> Unable to set ") + change.command;
            summary = QStringLiteral("========= Unable to Connect ========");
        }
    }
    // The summary is set by the last change alone. If that change could not be read back, the log
    // ends in the no-reply line even when earlier changes were applied.
    result.log += kCrLf + kCrLf + summary;
    for (const PendingChange &change : sent)
        values.pending.removeOne(change);
    return result;
}

} // namespace Settings
