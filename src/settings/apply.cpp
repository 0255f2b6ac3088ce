#include "apply.h"

#include "console/wire.h"

namespace Settings {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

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
    if (sent.isEmpty() || replies.size() != sent.size()) {
        result.log = kCrLf + QStringLiteral("> Error Applying New Settings") + kCrLf;
        return result;
    }
    result.ok = true;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const PendingChange &change = sent[i];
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
    result.log += kCrLf + kCrLf +
                  (Wire::IsNoOutputReply(replies.last())
                       ? QStringLiteral("========= New Settings Applied ========")
                       : QStringLiteral("========= Unable to Connect ========"));
    for (const PendingChange &change : sent)
        values.pending.removeOne(change);
    return result;
}

} // namespace Settings
