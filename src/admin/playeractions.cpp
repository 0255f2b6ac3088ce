#include "playeractions.h"

#include "admin/actionrecord.h"
#include "admin/banlistmodel.h"
#include "admin/broadcast.h"
#include "console/bfcp.h"
#include "server/servercontext.h"
#include "util/clock.h"
#include "util/consolelog.h"
#include "util/dialogs.h"
#include "util/statusbanner.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcAdmin, "sentrel.admin")

namespace PlayerAdmin {

QString kickCommand(qint16 playerId) {
    return QStringLiteral("admin.kickplayer ") + QString::number(playerId);
}

QString banCommand(const QString &address) {
    return QStringLiteral("admin.addAddressToBanList ") + address;
}

} // namespace PlayerAdmin

using namespace PlayerAdmin;

PlayerActions::PlayerActions(ServerContext &context, CountdownDisplay &countdown, QObject *parent)
    : QObject(parent), m_context(context), m_countdown(countdown) {}

void PlayerActions::runCountdownStart(const QString &word, const QString &name, int delay,
                                      bool visible) {
    m_countdown.startCountdown(QString::number(delay) + word, name, visible);
}

void PlayerActions::cancelCountdown() {
    if (m_running > 0)
        ++m_cancels;
}

QCoro::Task<bool> PlayerActions::countDown(QString word, QString name, int delay, int imageIndex) {
    if (delay <= 0)
        co_return true;
    const QPointer<PlayerActions> self(this);
    const quint64 cancels = m_cancels;
    if (++m_running == 1)
        emit countdownRunningChanged(true);
    bool cancelled = false;
    for (int n = delay - 1; n >= 0 && !cancelled; --n) {
        co_await WaitSeconds(m_context.clock(), 1);
        if (!self)
            co_return false;
        cancelled = m_cancels != cancels;
        if (!cancelled)
            m_countdown.setCountdownLine(QString::number(n) + word);
    }
    if (--m_running == 0)
        emit countdownRunningChanged(false);
    if (!cancelled)
        co_return true;
    co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Cancelled"), name, 0, 2);
    if (self)
        m_countdown.endCountdown(imageIndex);
    co_return false;
}

void PlayerActions::note(const QString &action, const SelectedPlayer &player, const QString &text,
                         const QString &outcome) {
    ActionRecorder *recorder = m_context.recorder();
    if (!recorder)
        return;
    const ActiveSettings &settings = m_context.activeSettings();
    RecordedAction entry;
    entry.time = m_context.clock()->localTime().toUTC();
    entry.profile = QFileInfo(settings.CurrentProfileFile).completeBaseName();
    entry.server = settings.ServerAddress;
    entry.playerName = player.SelectedPlayerName;
    entry.playerAddress = player.SelectedPlayerAddress;
    entry.consoleId = player.SelectedPlayerId;
    // What the players read: the broadcast's own text rules and length.
    entry.text = Broadcast::neutralise(text).left(Broadcast::kMaxLength);
    entry.action = action;
    entry.outcome = outcome;
    recorder->record(entry);
}

QCoro::Task<> PlayerActions::refuse(QString name) {
    // Nothing went to the server: the player has no console id or no usable address.
    co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Error"), name, 1, 2);
}

QCoro::Task<> PlayerActions::KickPlayer(QString announcement) {
    const QPointer<PlayerActions> self(this);
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString name = player.SelectedPlayerName;
    const qint16 id = player.SelectedPlayerId;
    if (id < 0) {
        co_await refuse(name);
        co_return;
    }
    BFCP *session = m_context.BfCon();
    const int delay = m_context.activeSettings().KickDelay;
    co_await BroadcastMessage(session, announcement);
    if (!self)
        co_return;
    const QString word = QStringLiteral(" Kicking");
    runCountdownStart(word, name, delay, true);
    const bool counted = co_await countDown(word, name, delay, kKickImage);
    if (!counted) {
        if (self)
            note(RecordedAction::Kick, player, announcement, RecordedAction::Cancelled);
        co_return;
    }

    const QString command = kickCommand(id);
    QString reply = co_await session->SendCommand2(command);
    if (!self)
        co_return;
    const bool firstTaken = Wire::IsNoOutputReply(reply);
    bool kicked = firstTaken;
    if (!firstTaken) {
        // One more try after a fresh log-in; a kick is not repeated beyond that.
        const bool renewed = co_await ReconnectConsole(session);
        if (renewed && self) {
            reply = co_await session->SendCommand2(command);
            kicked = self && Wire::IsNoOutputReply(reply);
        }
        if (!self)
            co_return;
    }
    note(RecordedAction::Kick, player, announcement,
         kicked ? RecordedAction::Done : RecordedAction::Failed);
    // After a renewed session the whole roster is read again, not just the counts.
    if (kicked && firstTaken)
        emit statusQueryRequested();
    else if (kicked)
        emit refreshRequested();
    co_await reportKick(kicked, name);
    if (self)
        m_countdown.endCountdown(kKickImage);
}

QCoro::Task<> PlayerActions::BanPlayer(QString announcement, qint16 mode) {
    const QPointer<PlayerActions> self(this);
    const bool instant = mode == kInstantBan;
    const int delay = instant ? 0 : m_context.activeSettings().KickDelay;
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString name = player.SelectedPlayerName;
    const QString address = player.SelectedPlayerAddress;
    // Only a console id and a well-formed address go into the commands.
    if (player.SelectedPlayerId < 0 || !isAddress(address)) {
        co_await refuse(name);
        co_return;
    }
    BFCP *session = m_context.BfCon();
    co_await BroadcastMessage(session, announcement);
    if (!self)
        co_return;
    const QStringList commands{kickCommand(player.SelectedPlayerId), banCommand(address),
                               QString()};
    const QString word = QStringLiteral(" Banning");
    runCountdownStart(word, name, delay, !instant);
    const QString action = instant ? RecordedAction::InstantBan : RecordedAction::Ban;
    const bool counted = co_await countDown(word, name, delay, kBanImage);
    if (!counted) {
        if (self)
            note(action, player, announcement, RecordedAction::Cancelled);
        co_return;
    }

    bool banned = false;
    for (int attempt = 1; attempt <= kMaxCommandAttempts && !banned; ++attempt) {
        if (attempt > 1) {
            const bool renewed = co_await ReconnectConsole(session);
            if (!self)
                co_return;
            if (!renewed)
                break;
        }
        const QStringList replies = co_await session->SendCommandEx(commands);
        if (!self)
            co_return;
        if (replies.size() < 2) {
            // No reply list at all: the connection is gone.
            note(action, player, announcement, RecordedAction::Failed);
            m_context.dialogs()->messageBox(
                QStringLiteral("Error in Ban Procedure.\nPlease report this Error to the "
                               "programmer.\nA link to the website is on the Options tab."),
                QStringLiteral("VARN - Sentrel Error"), Dialogs::Icon::None, Dialogs::Buttons::Ok);
            if (self)
                m_countdown.endCountdown(kBanImage);
            co_return;
        }
        // An attempt is repeated when its replies did not confirm both commands, which
        // includes replies lost after the server carried them out: the player is then
        // gone and a repeated kick is refused. From the second attempt on the ban decides.
        const bool kickTaken = attempt > 1 || Wire::IsNoOutputReply(replies.at(0));
        banned = kickTaken && Wire::IsNoOutputReply(replies.at(1));
    }
    // Noted before the row goes in, so that the row takes its reason and time from it.
    note(action, player, announcement, banned ? RecordedAction::Done : RecordedAction::Failed);
    if (!banned) {
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Error"), QString(), 1, 2);
    } else {
        BanlistModel *banlist = m_context.banlist();
        bool known = false;
        for (const BanEntry &entry : banlist->entries())
            known = known || hostOf(entry.address) == hostOf(address);
        if (!known) {
            banlist->append({address, name});
            co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Banned"), name, 0, 2);
            if (!self)
                co_return;
            emit refreshRequested();
        }
    }
    if (self)
        m_countdown.endCountdown(kBanImage);
}

QCoro::Task<> PlayerActions::instantKick() {
    const QPointer<PlayerActions> self(this);
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString name = player.SelectedPlayerName;
    const qint16 id = player.SelectedPlayerId;
    if (id < 0) {
        co_await refuse(name);
        co_return;
    }
    const bool kicked = co_await SendConfirmed(m_context.BfCon(), kickCommand(id));
    if (!self)
        co_return;
    note(RecordedAction::InstantKick, player, QString(),
         kicked ? RecordedAction::Done : RecordedAction::Failed);
    if (kicked)
        emit statusQueryRequested();
    co_await reportKick(kicked, name);
}

QCoro::Task<> PlayerActions::reportKick(bool kicked, QString name) {
    if (kicked)
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Kicked"), name, 0, 2);
    else
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Not"),
                                                       QStringLiteral("Connected"), 1, 3);
}

QCoro::Task<> PlayerActions::warn(QString text) {
    const QPointer<PlayerActions> self(this);
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString name = player.SelectedPlayerName;
    const QString reply = co_await BroadcastMessage(m_context.BfCon(), text);
    if (!self)
        co_return;
    const bool delivered = Wire::IsNoOutputReply(reply);
    note(RecordedAction::Warn, player, text,
         delivered ? RecordedAction::Done : RecordedAction::Failed);
    if (delivered)
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Warned"), name, 0, 2);
    else
        co_await m_context.banner()->ShowStatusMessage(QString(), QStringLiteral("Error"), 1, 2);
}

QCoro::Task<> PlayerActions::message(QString text) {
    const QPointer<PlayerActions> self(this);
    // The panel was opened on a player: the record keeps whom the message was about.
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString reply = co_await BroadcastMessage(m_context.BfCon(), text);
    if (!self)
        co_return;
    const bool delivered = Wire::IsNoOutputReply(reply);
    note(RecordedAction::Message, player, text,
         delivered ? RecordedAction::Done : RecordedAction::Failed);
    if (delivered)
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Message"),
                                                       QStringLiteral("Sent"), 0, 2);
    else
        co_await m_context.banner()->ShowStatusMessage(QString(), QStringLiteral("Error"), 1, 2);
}

QCoro::Task<bool> PlayerActions::removeBan(int row) {
    const QPointer<PlayerActions> self(this);
    BanlistModel *banlist = m_context.banlist();
    if (row < 0 || row >= banlist->rowCount())
        co_return false;
    const BanEntry taken = banlist->entry(row);
    const QString address = taken.address;
    // The address came from the server's list or from a ban made here; anything else
    // is not sent.
    const bool sendable = isAddress(address);
    bool removed = false;
    if (sendable)
        removed = co_await SendConfirmed(
            m_context.BfCon(), QStringLiteral("admin.removeAddressFromBanList ") + address);
    if (!self)
        co_return false;
    if (sendable)
        note(RecordedAction::RemoveBan, {taken.playerName, -1, address}, QString(),
             removed ? RecordedAction::Done : RecordedAction::Failed);
    if (removed) {
        // A retrieval may have replaced the list while the command was under way.
        banlist->removeEntry(banlist->entries().indexOf(taken));
        m_context.consoleLog()->appendLine(QStringLiteral("> admin.removeAddressFromBanlist ") +
                                           address);
        co_return true;
    }
    m_context.consoleLog()->appendLine(QStringLiteral("> Unable to remove from Banlist"));
    if (sendable)
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Not"),
                                                       QStringLiteral("Connected"), 1, 3);
    else
        co_await refuse(address);
    co_return false;
}

QCoro::Task<bool> PlayerActions::clearBanlist() {
    const QPointer<PlayerActions> self(this);
    if (m_context.dialogs()->messageBox(QStringLiteral("Are you sure?"),
                                        QStringLiteral("Clear Banlist"), Dialogs::Icon::Question,
                                        Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        co_return false;
    const bool cleared =
        co_await SendConfirmed(m_context.BfCon(), QStringLiteral("admin.clearBanList"));
    if (!self)
        co_return false;
    note(RecordedAction::ClearBanlist, {}, QString(),
         cleared ? RecordedAction::Done : RecordedAction::Failed);
    if (cleared) {
        m_context.banlist()->clear();
        m_context.consoleLog()->appendLine(QStringLiteral("> admin.clearBanList"));
    } else {
        m_context.consoleLog()->appendLine(QStringLiteral("Unable to Clear Banlist"));
    }
    co_return cleared;
}
