#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class BFCP;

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

// Sends text to all players. The result is the reply to the last command sent: exactly
// one NUL character when the server took it, otherwise an empty text (reconnecting
// failed, or kMaxCommandAttempts sends in a row were not taken). A failed send is followed by a
// reconnect and the whole text again, both pieces when there are two.
QCoro::Task<QString> BroadcastMessage(BFCP *session, QString text);
