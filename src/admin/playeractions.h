#pragma once

#include "admin/addressform.h"
#include "console/bfcp.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class ServerContext;
struct BanEntry;
struct SelectedPlayer;

// The two banner lines as the kick and ban count down on them. The banner's owner
// implements it; the actions drive the lines directly because a countdown is not a
// timed message but a caption that changes once a second.
class CountdownDisplay {
public:
    virtual ~CountdownDisplay() = default;
    // Clears the banner's picture, hides the hint line, sets both lines and makes them
    // pulse; shows them only when visible is true.
    virtual void startCountdown(const QString &lineOne, const QString &lineTwo, bool visible) = 0;
    virtual void setCountdownLine(const QString &lineOne) = 0;
    // Hides both lines, stops their pulsing and puts the given image back behind them.
    virtual void endCountdown(int imageIndex) = 0;
};

Q_DECLARE_LOGGING_CATEGORY(lcAdmin)

namespace PlayerAdmin {

// The ban mode that bans at once, without a countdown.
inline constexpr qint16 kInstantBan = 99;
// The images put back behind the banner after a kick and after a ban.
inline constexpr int kKickImage = 5;
inline constexpr int kBanImage = 6;

QString kickCommand(qint16 playerId);
QString banCommand(const QString &address);

// The second banner line of an action whose command went out and whose reply was lost
// where nothing could tell whether the server carried it out.
inline constexpr char kNoReply[] = "No reply";
// The console log line that says so, before the command.
inline constexpr char kNoReplyTo[] = "> No reply to ";

} // namespace PlayerAdmin

// The player and banlist actions that talk to the server: announced kicks and bans
// with their countdown, the instant kick, warnings and messages with their reports, and
// the removal and clearing of banned addresses. Each action takes the selected player
// from the context when it starts, so a later right-click does not change its target.
//
// A command is sent again only when it certainly did not run. When its reply is lost
// after it went out, the action asks the server what it can tell instead (whether the
// player is still listed, whether the address is banned) and reports that; where nothing
// can tell (a broadcast) it reports that the answer is not known. The record gets the
// outcome the program knows.
class PlayerActions : public QObject {
    Q_OBJECT
public:
    // The context and the display must outlive the actions.
    PlayerActions(ServerContext &context, CountdownDisplay &countdown, QObject *parent = nullptr);

    QCoro::Task<> KickPlayer(QString announcement);
    QCoro::Task<> BanPlayer(QString announcement, qint16 mode);
    // Kick without announcement or countdown.
    QCoro::Task<> instantKick();
    // Broadcast, then "Warned" and the name, or the error banner.
    QCoro::Task<> warn(QString text);
    // Broadcast, then "Message" / "Sent", or the error banner.
    QCoro::Task<> message(QString text);

    // Calls off every countdown that is running: nothing more is sent for those actions
    // and the banner says "Cancelled". The announcement has already gone out.
    void cancelCountdown();
    bool countdownRunning() const { return m_running > 0; }

    // Lifts the ban of the entry's address on the server, then removes that address's
    // row from the model, wherever it stands by then. The entry is the one the
    // administrator chose, taken when the menu opened. False when the server did not
    // take it or its answer is not known (reported in the console log and the banner).
    QCoro::Task<bool> removeBan(BanEntry entry);
    // Asks first; clears the server's banlist and then the model.
    QCoro::Task<bool> clearBanlist();

signals:
    // A kick went through at once: the roster wants a status query.
    void statusQueryRequested();
    // A kick went through only after a reconnect, or a ban was added: a full refresh.
    void refreshRequested();
    // A countdown started while none ran, or the last one ended.
    void countdownRunningChanged(bool running);

private:
    void runCountdownStart(const QString &word, const QString &name, int delay, bool visible);
    // False when the countdown was called off (and reported) or the actions went away.
    QCoro::Task<bool> countDown(QString word, QString name, int delay, int imageIndex);
    QCoro::Task<> refuse(QString name);
    // "Kicked" and the name, "Not" / "Connected" when the kick was not taken, or that
    // its answer is not known.
    QCoro::Task<> reportKick(CommandOutcome outcome, QString name);
    QCoro::Task<> reportNoReply(QString lineOne);
    // After a lost reply: whether the player with this console id and name is gone from
    // the server's player list, or the server's banlist; nothing when it cannot be read.
    QCoro::Task<std::optional<bool>> playerGone(qint16 id, QString name);
    QCoro::Task<std::optional<QStringList>> bannedHosts();
    // Tells the context's recorder, if there is one, what reached the server.
    void note(const QString &action, const SelectedPlayer &player, const QString &text,
              const QString &outcome);

    ServerContext &m_context;
    CountdownDisplay &m_countdown;
    quint64 m_cancels = 0;
    int m_running = 0;
};
