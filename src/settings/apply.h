#pragma once

#include "settings/pendingchanges.h"
#include "settings/settingsvalues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <QCoro/QCoroTask>

#include <optional>

class ServerContext;

// The pure steps of Apply Settings: the batch of set commands, and the reading of its
// replies into the value lists and the console log. The button's coroutine:
//
//     if (values.pending.isEmpty()) { show kNoChangesMessage; return; }
//     log(applyHeader(now));
//     const auto sent = values.pending;            // edits may go on during the wait
//     const QStringList replies = co_await session.SendCommandEx(applyBatch(sent));
//     const ApplyResult r = readApplyReplies(values, sent, replies);
//     log(r.log);                                  // on failure: ask kApplyFailedQuestion
//     redisplay the current page
//
// A set command the server accepts prints nothing, so its reply is a single NUL; any
// other reply is the server's reason for refusing it. When the reply to the batch is lost
// after it went out, the batch is not sent again: the settings are read back instead,
// and what they read decides (sendChanges, readApplyOutcome).
namespace Settings {

inline constexpr char kNoChangesMessage[] = "No Settings Have Been Changed";
inline constexpr char kNoChangesTitle[] = "VARN - Sentrel";
inline constexpr char kApplyFailedQuestion[] = "Error Applying Settings.  Try again?";
inline constexpr char kApplyFailedTitle[] = "VARN - Sentrel Error";

// "====== hh:mm Applying New Settings =====" after a blank line.
QString applyHeader(const QTime &now);

// One set command per pending change, in list order.
QStringList applyBatch(const QList<PendingChange> &sent);

struct ApplyResult {
    // False when the replies do not answer the batch entry for entry (the exchange
    // failed): nothing was stored and the changes stay pending for another try.
    bool ok = false;
    // The console lines: per change "> command" or "> Unable to set command", then the
    // summary; on failure "> Error Applying New Settings".
    QString log;
    // Per change, whether the server took it.
    QList<bool> accepted;
};

// An accepted change stores the value it set (with a NUL after a connection type, the
// form the server's replies have); a refused one leaves the entry as the server last
// reported it. The summary follows the last reply alone. The changes that were sent
// leave the pending list; changes recorded while the batch was on its way stay.
ApplyResult readApplyReplies(SettingsValues &values, const QList<PendingChange> &sent,
                             const QStringList &replies);

// The line for a change whose reply was lost and whose value could not be read back.
inline constexpr char kNoReplyLine[] = "> No reply to ";
inline constexpr char kNoReplySummary[] = "========= No Reply from the Server ========";

// The queries that read back what the changes set, one per change that can be read (the
// set-only rows cannot); readBackIndex gives each change's place in that list, or -1.
QStringList readBackQueries(const QList<PendingChange> &sent);
int readBackIndex(const QList<PendingChange> &sent, int change);

// Whether a value read back is the value a change sent: numbers by their value (0.5 and
// 0.50 alike), other texts ignoring letter case; the trailing NUL does not count.
bool sameSettingValue(const QString &readBack, const QString &sent);

// What came back for a batch of set commands.
struct ApplyExchange {
    // The server's replies, one per change; empty when none came whole.
    QStringList replies;
    // The batch went out and its reply was lost: the changes may have been applied.
    bool lost = false;
    // After a lost reply, the read-back queries' replies; nothing when they could not
    // be read.
    std::optional<QStringList> readBack;
};

// Sends the changes in one packet over the context's console. A packet that never went
// out goes once more over a fresh log-in, unless the session was stopped meanwhile; a
// packet whose reply is lost is not sent again, its settings are read back instead.
QCoro::Task<ApplyExchange> sendChanges(ServerContext *context, QList<PendingChange> sent);

// readApplyReplies for replies that came; for a lost reply, per change: the value read
// back is the one sent ("> command", stored), another one ("> Unable to set command",
// the value read stored), or nothing could be read (kNoReplyLine and the command, the
// entry left as it was). The summary follows the last change. The sent changes leave
// the pending list. A batch that never went out fails as readApplyReplies does.
ApplyResult readApplyOutcome(SettingsValues &values, const QList<PendingChange> &sent,
                             const ApplyExchange &exchange);

} // namespace Settings
