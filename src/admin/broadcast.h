#pragma once

#include "console/bfcp.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// The one way a text reaches every player: the console's "game.sayall" command. Warnings,
// kicks, bans, the console panel's message line and the auto messages all go through
// here, so the text rules and the retry bound live in one place.
namespace Broadcast {

// The whole text is cut to this many characters; up to kPieceLength it travels as one
// command, beyond that as two, cut after the last blank among the first kPieceLength.
inline constexpr int kMaxLength = 126;
inline constexpr int kPieceLength = 63;
// The text as it may stand between the command's quotes: CR LF pairs removed (the
// reason texts end in them), every other control character turned into a blank (a NUL
// would end the command on the wire, a line break would start a new one), and a double
// quote turned into two single quotes (it would otherwise end the quoted text early).
QString neutralise(const QString &text);

// The one or two "game.sayall" commands that carry text, neutralised and cut to
// kMaxLength. A long text without a blank among its first kPieceLength characters goes
// out as an empty first piece and then the whole text.
QStringList commands(const QString &text);

} // namespace Broadcast

// Sends text to all players, and what became of it: Done when the server took the
// last piece (a first piece whose reply was lost does not change that), Failed when a
// piece never reached the server or the server refused it, Unknown when the last
// piece went out and its reply was lost. Every piece reaches the players at most once:
// a piece is sent again, over a fresh log-in and at most kMaxCommandAttempts times,
// only when it certainly did not run, never on a guess. After a piece that failed the
// rest is not sent.
QCoro::Task<CommandOutcome> BroadcastMessage(BFCP *session, QString text);
