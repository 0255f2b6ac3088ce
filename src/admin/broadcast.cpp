/*
 * Turns an administrator's text into one or two console "game.sayall" commands and sends them in
 * order over a console session. Each piece's delivery is folded into a single outcome for the
 * whole broadcast.
 */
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
    // CR LF pairs are removed as pairs before the loop runs; otherwise each half would become a
    // blank, and a reason text would end in two spaces.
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
    // The text is neutralised before the cut, so a quote that grows into two characters still
    // counts against kMaxLength.
    const QString whole = neutralise(text).left(kMaxLength);
    if (whole.size() <= kPieceLength)
        return {sayAll(whole)};
    // For example, with 100 characters and the last blank among the first 63 at position 50, the
    // pieces are characters 0–49 and then 50–99; the second piece starts with that blank.
    const int cut = Str::LastPosition(whole.left(kPieceLength), QStringLiteral(" "));
    return {sayAll(whole.left(cut)), sayAll(whole.mid(cut))};
}

} // namespace Broadcast

QCoro::Task<CommandOutcome> BroadcastMessage(BFCP *session, QString text) {
    const QStringList commands = Broadcast::commands(text);
    // The session may go away with the window while a send waits.
    const QPointer<BFCP> guard(session);
    CommandOutcome outcome = CommandOutcome::Failed;
    for (const QString &command : commands) {
        QStringList piece;
        piece.append(command);
        const Delivery delivery = co_await Deliver(session, piece);
        // If the session went away during the send, a written reply means the piece may have run
        // (Unknown); an unwritten one means it did not (Failed).
        if (!guard)
            co_return delivery.reply.written() ? CommandOutcome::Unknown : CommandOutcome::Failed;
        // The last piece's result decides; any piece that is neither confirmed nor lost ends the
        // loop with Failed before the later pieces go out.
        if (delivery.confirmed())
            outcome = CommandOutcome::Done;
        else if (delivery.lost())
            outcome = CommandOutcome::Unknown;
        else
            co_return CommandOutcome::Failed;
    }
    co_return outcome;
}
