#include "broadcast.h"

#include "console/bfcp.h"
#include "util/strutil.h"

#include <QPointer>

namespace Broadcast {

namespace {

QString sayAll(const QString &piece) {
    return QStringLiteral("game.sayall \"") + piece + QLatin1Char('"');
}

} // namespace

QString neutralise(const QString &text) {
    const QString joined = Str::RemoveAll(text, QStringLiteral("\r\n"));
    QString out;
    out.reserve(joined.size());
    for (const QChar c : joined) {
        if (c == QLatin1Char('"'))
            out += QLatin1String("''");
        else if (c.category() == QChar::Other_Control)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

QStringList commands(const QString &text) {
    const QString whole = neutralise(text).left(kMaxLength);
    if (whole.size() <= kPieceLength)
        return {sayAll(whole)};
    const int cut = Str::LastPosition(whole.left(kPieceLength), QStringLiteral(" "));
    return {sayAll(whole.left(cut)), sayAll(whole.mid(cut))};
}

} // namespace Broadcast

QCoro::Task<QString> BroadcastMessage(BFCP *session, QString text) {
    const QStringList commands = Broadcast::commands(text);
    // The session may go away with the window while a send waits.
    const QPointer<BFCP> guard(session);
    for (int attempt = 1; attempt <= kMaxCommandAttempts; ++attempt) {
        if (attempt > 1) {
            const bool renewed = co_await ReconnectConsole(session);
            if (!renewed || !guard)
                break;
        }
        // Only the last piece's reply counts: the first may have been lost while the
        // second got through, and players then still saw the end of the line.
        QString reply;
        for (const QString &command : commands) {
            reply = co_await session->SendCommand2(command);
            if (!guard)
                co_return QString();
        }
        if (Wire::IsNoOutputReply(reply))
            co_return reply;
    }
    co_return QString();
}
