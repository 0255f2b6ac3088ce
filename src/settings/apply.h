#pragma once

#include "settings/pendingchanges.h"
#include "settings/settingsvalues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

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
// other reply is the server's reason for refusing it.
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

} // namespace Settings
