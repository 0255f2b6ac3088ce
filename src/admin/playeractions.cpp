/*
 * Runs the console actions on players and on the banlist. Each action reads its target once, sends
 * its command with Deliver or a batch, and, when the reply is lost, reads the player list or
 * banlist back to settle the outcome. The resulting CommandOutcome then drives three things in
 * turn: the recorder entry through note, the banner report, and the roster or banlist model. Kicks
 * and bans first broadcast their announcement, then run a countdown that is counted by m_running
 * and called off through m_cancels. After every await, a QPointer check guards against the object
 * being destroyed while a command is in flight.
 */
#include "playeractions.h"

#include "admin/actionrecord.h"
#include "admin/banlistmodel.h"
#include "admin/broadcast.h"
#include "console/bfcp.h"
#include "server/servercontext.h"
#include "settings/retrieval.h"
#include "status/listplayers.h"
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

namespace {

// Unknown breaks out of the switch into the shared return below.
QString recorded(CommandOutcome outcome) {
    switch (outcome) {
    case CommandOutcome::Done:
        return RecordedAction::Done;
    case CommandOutcome::Failed:
        return RecordedAction::Failed;
    case CommandOutcome::Unknown:
        break;
    }
    return RecordedAction::Unknown;
}

// What a delivery says before any check: a lost reply leaves it unknown.
CommandOutcome outcomeOf(const Delivery &delivery) {
    if (delivery.confirmed())
        return CommandOutcome::Done;
    // Neither confirmed nor lost means the command never ran or was refused, hence Failed.
    return delivery.lost() ? CommandOutcome::Unknown : CommandOutcome::Failed;
}

// What a check found: the effect is there, it is not, or nothing could be read.
CommandOutcome checked(const std::optional<bool> &effectThere) {
    if (!effectThere)
        return CommandOutcome::Unknown;
    // Callers phrase their question so that true means the command took effect; removeBan, for
    // example, asks whether the host is absent from the banlist.
    return *effectThere ? CommandOutcome::Done : CommandOutcome::Failed;
}

} // namespace

// Both references are only stored; their owners keep them alive.
PlayerActions::PlayerActions(ServerContext &context, CountdownDisplay &countdown, QObject *parent)
    : QObject(parent), m_context(context), m_countdown(countdown) {}

// The first caption shows the full delay: delay 5 with " Kicking" gives "5 Kicking", and countDown
// then steps it down to "0 Kicking".
void PlayerActions::runCountdownStart(const QString &word, const QString &name, int delay,
                                      bool visible) {
    m_countdown.startCountdown(QString::number(delay) + word, name, visible);
}

// A counter is bumped instead of a flag being set, so every countdown running now sees a change
// from the value it captured, while later ones capture the new value and run on. With none running
// nothing changes, so a stray cancel cannot hit the next countdown.
void PlayerActions::cancelCountdown() {
    if (m_running > 0)
        ++m_cancels;
}

QCoro::Task<bool> PlayerActions::countDown(QString word, QString name, int delay, int imageIndex) {
    // An instant ban passes 0 here; it neither counts nor changes m_running, so no
    // countdownRunningChanged is emitted.
    if (delay <= 0)
        co_return true;
    const QPointer<PlayerActions> self(this);
    const quint64 cancels = m_cancels;
    // Only the step from none running to one running emits the signal.
    if (++m_running == 1)
        emit countdownRunningChanged(true);
    bool cancelled = false;
    // A delay of 3 waits three seconds and shows 2, 1 and 0. A cancel is noticed after the current
    // one-second wait.
    for (int n = delay - 1; n >= 0 && !cancelled; --n) {
        co_await WaitSeconds(m_context.clock(), 1);
        // The object is gone, so m_running goes with it and is not decremented.
        if (!self)
            co_return false;
        cancelled = m_cancels != cancels;
        if (!cancelled)
            m_countdown.setCountdownLine(QString::number(n) + word);
    }
    // The counter drops before the cancel banner is awaited, so countdownRunning is already false
    // while "Cancelled" shows.
    if (--m_running == 0)
        emit countdownRunningChanged(false);
    if (!cancelled)
        co_return true;
    co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Cancelled"), name, 0, 2);
    // The banner await may outlive the object, hence the check before the image is restored.
    if (self)
        m_countdown.endCountdown(imageIndex);
    co_return false;
}

void PlayerActions::note(const QString &action, const SelectedPlayer &player, const QString &text,
                         const QString &outcome) {
    ActionRecorder *recorder = m_context.recorder();
    // Without a recorder the action is not recorded at all; the caller carries on the same way.
    if (!recorder)
        return;
    const ActiveSettings &settings = m_context.activeSettings();
    RecordedAction entry;
    // The local clock time is stored as UTC.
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

QCoro::Task<> PlayerActions::reportNoReply(QString lineOne) {
    co_await m_context.banner()->ShowStatusMessage(lineOne, QString::fromLatin1(kNoReply), 1, 3);
}

QCoro::Task<std::optional<bool>> PlayerActions::playerGone(qint16 id, QString name) {
    const QPointer<PlayerActions> self(this);
    QStringList query;
    query.append(QStringLiteral("game.listplayers"));
    const std::optional<QStringList> replies = co_await ReadBack(m_context.BfCon(), query);
    if (!self || !replies)
        co_return std::nullopt;
    const AddressTableReading reading = parseAddressTable(replies->first(), {name});
    // An unparsable table gives nullopt, which checked turns into Unknown instead of a guess.
    if (!reading.wellFormed)
        co_return std::nullopt;
    for (const AddressRecord &line : reading.table) {
        // The player counts as still there only when both the console id and the trimmed name
        // match; an id taken by a newcomer under another name counts as gone.
        if (line.ConsoleId == id && line.Name.trimmed() == name)
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QStringList>> PlayerActions::bannedHosts() {
    const QPointer<PlayerActions> self(this);
    QStringList query;
    query.append(QString::fromLatin1(Settings::kListBansCommand));
    const std::optional<QStringList> replies = co_await ReadBack(m_context.BfCon(), query);
    if (!self || !replies)
        co_return std::nullopt;
    // A reply without its NUL is not a banlist but something cut short.
    if (!replies->first().endsWith(QChar(u'\0')))
        co_return std::nullopt;
    QStringList hosts;
    for (const QStringList &row : Settings::parseBanlist(replies->first()))
        hosts.append(hostOf(row.value(0).trimmed()));
    co_return hosts;
}

// Broadcast, countdown, kick: the broadcast's outcome is not checked, so a failed announcement
// still leads to the countdown and the kick.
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

    // One more try after a fresh log-in when the kick certainly did not run; a kick is
    // not repeated beyond that.
    QStringList commands;
    commands.append(kickCommand(id));
    const Delivery delivery = co_await Deliver(session, commands, 2);
    if (!self)
        co_return;
    CommandOutcome outcome = outcomeOf(delivery);
    // A lost reply is settled by the player list: gone means Done, still listed means Failed,
    // unreadable means Unknown.
    if (delivery.lost()) {
        const std::optional<bool> gone = co_await playerGone(id, name);
        if (!self)
            co_return;
        outcome = checked(gone);
    }
    note(RecordedAction::Kick, player, announcement, recorded(outcome));
    // After a renewed session the whole roster is read again, not just the counts.
    if (outcome == CommandOutcome::Done && delivery.confirmed() && !delivery.renewed)
        emit statusQueryRequested();
    else if (outcome == CommandOutcome::Done)
        emit refreshRequested();
    co_await reportKick(outcome, name);
    // The image is restored after the report's await, hence the guard.
    if (self)
        m_countdown.endCountdown(kKickImage);
}

QCoro::Task<> PlayerActions::BanPlayer(QString announcement, qint16 mode) {
    const QPointer<PlayerActions> self(this);
    // An instant ban uses no delay and hides the countdown lines; every other mode uses the kick
    // delay.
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
    // The kick and the ban go as one batch: reply text 0 belongs to the kick and text 1 to the
    // ban.
    const QStringList commands{kickCommand(player.SelectedPlayerId), banCommand(address)};
    const QString word = QStringLiteral(" Banning");
    runCountdownStart(word, name, delay, !instant);
    const QString action = instant ? RecordedAction::InstantBan : RecordedAction::Ban;
    const bool counted = co_await countDown(word, name, delay, kBanImage);
    if (!counted) {
        if (self)
            note(action, player, announcement, RecordedAction::Cancelled);
        co_return;
    }

    // A real server closes the console at every map change, also during the countdown:
    // a packet that never went out goes again over a fresh log-in.
    CommandOutcome outcome = CommandOutcome::Failed;
    // Attempt 1 uses the current log-in; each later attempt first renews it, and a failed renewal
    // leaves the outcome at Failed.
    for (int attempt = 1; attempt <= kMaxCommandAttempts; ++attempt) {
        if (attempt > 1) {
            const bool renewed = co_await ReconnectConsole(session);
            if (!self)
                co_return;
            if (!renewed)
                break;
        }
        const ConsoleReply reply = co_await session->sendBatch(commands);
        if (!self)
            co_return;
        // The batch went out, so it is not sent again; Done when the address's host is on the
        // server's banlist, Failed when it is not.
        if (reply.lost()) {
            // The server may have banned the address: its banlist tells.
            const std::optional<QStringList> hosts = co_await bannedHosts();
            if (!self)
                co_return;
            outcome = checked(hosts ? std::optional<bool>(hosts->contains(hostOf(address)))
                                    : std::nullopt);
            break;
        }
        // Nothing reached the server, so the next attempt may send it without doing anything
        // twice.
        if (!reply.written())
            continue;
        // Replies that refuse are tried again; the kick is refused for a player who left
        // meanwhile, so from the second attempt on the ban alone decides.
        const bool kickTaken = attempt > 1 || Wire::IsNoOutputReply(reply.text(0));
        // If every attempt falls through here (for example, the ban refused each time), the
        // outcome stays Failed.
        if (reply.answered() && kickTaken && Wire::IsNoOutputReply(reply.text(1))) {
            outcome = CommandOutcome::Done;
            break;
        }
    }
    // Noted before the row goes in, so that the row takes its reason and time from it.
    note(action, player, announcement, recorded(outcome));
    // Failed and Unknown add no row, since the ban is not known to exist on the server.
    if (outcome == CommandOutcome::Failed) {
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Error"), QString(), 1, 2);
    } else if (outcome == CommandOutcome::Unknown) {
        co_await reportNoReply(QStringLiteral("Ban Sent"));
    } else {
        BanlistModel *banlist = m_context.banlist();
        bool known = false;
        // Hosts are compared instead of exact addresses, so banning a known host again adds no
        // duplicate row and asks for no refresh.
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

// Uses the same check after a lost reply as KickPlayer, with Deliver's default attempts; a Done
// kick always asks for a status query, even when it was settled by the list.
QCoro::Task<> PlayerActions::instantKick() {
    const QPointer<PlayerActions> self(this);
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString name = player.SelectedPlayerName;
    const qint16 id = player.SelectedPlayerId;
    if (id < 0) {
        co_await refuse(name);
        co_return;
    }
    QStringList commands;
    commands.append(kickCommand(id));
    const Delivery delivery = co_await Deliver(m_context.BfCon(), commands);
    if (!self)
        co_return;
    CommandOutcome outcome = outcomeOf(delivery);
    if (delivery.lost()) {
        const std::optional<bool> gone = co_await playerGone(id, name);
        if (!self)
            co_return;
        outcome = checked(gone);
    }
    note(RecordedAction::InstantKick, player, QString(), recorded(outcome));
    if (outcome == CommandOutcome::Done)
        emit statusQueryRequested();
    co_await reportKick(outcome, name);
}

QCoro::Task<> PlayerActions::reportKick(CommandOutcome outcome, QString name) {
    switch (outcome) {
    case CommandOutcome::Done:
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Kicked"), name, 0, 2);
        break;
    case CommandOutcome::Failed:
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Not"),
                                                       QStringLiteral("Connected"), 1, 3);
        break;
    case CommandOutcome::Unknown:
        co_await reportNoReply(QStringLiteral("Kick Sent"));
        break;
    }
}

QCoro::Task<> PlayerActions::warn(QString text) {
    const QPointer<PlayerActions> self(this);
    const SelectedPlayer player = m_context.selectedPlayer();
    const QString name = player.SelectedPlayerName;
    const CommandOutcome outcome = co_await BroadcastMessage(m_context.BfCon(), text);
    if (!self)
        co_return;
    // The raw text is passed on; note neutralises it and cuts it to what the players read.
    note(RecordedAction::Warn, player, text, recorded(outcome));
    if (outcome == CommandOutcome::Done)
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Warned"), name, 0, 2);
    else if (outcome == CommandOutcome::Unknown)
        co_await reportNoReply(QStringLiteral("Warning Sent"));
    else
        co_await m_context.banner()->ShowStatusMessage(QString(), QStringLiteral("Error"), 1, 2);
}

QCoro::Task<> PlayerActions::message(QString text) {
    const QPointer<PlayerActions> self(this);
    // The panel was opened on a player: the record keeps whom the message was about.
    const SelectedPlayer player = m_context.selectedPlayer();
    const CommandOutcome outcome = co_await BroadcastMessage(m_context.BfCon(), text);
    if (!self)
        co_return;
    // The outcome is recorded before the banner is awaited, so the record exists even if the
    // object goes away during the report.
    note(RecordedAction::Message, player, text, recorded(outcome));
    if (outcome == CommandOutcome::Done)
        co_await m_context.banner()->ShowStatusMessage(QStringLiteral("Message"),
                                                       QStringLiteral("Sent"), 0, 2);
    else if (outcome == CommandOutcome::Unknown)
        co_await reportNoReply(QStringLiteral("Message Sent"));
    else
        co_await m_context.banner()->ShowStatusMessage(QString(), QStringLiteral("Error"), 1, 2);
}

// An address that fails isAddress is never sent and not recorded; it ends with the refusal banner
// showing the address, and false.
QCoro::Task<bool> PlayerActions::removeBan(BanEntry taken) {
    const QPointer<PlayerActions> self(this);
    const QString address = taken.address;
    // The address came from the server's list or from a ban made here; anything else
    // is not sent.
    const bool sendable = isAddress(address);
    const QString command = QStringLiteral("admin.removeAddressFromBanList ") + address;
    CommandOutcome outcome = CommandOutcome::Failed;
    if (sendable) {
        QStringList commands;
        commands.append(command);
        const Delivery delivery = co_await Deliver(m_context.BfCon(), commands);
        if (!self)
            co_return false;
        outcome = outcomeOf(delivery);
        if (delivery.lost()) {
            const std::optional<QStringList> hosts = co_await bannedHosts();
            if (!self)
                co_return false;
            // After a lost reply, Done means the address's host is no longer on the server's
            // banlist.
            outcome = checked(hosts ? std::optional<bool>(!hosts->contains(hostOf(address)))
                                    : std::nullopt);
        }
        note(RecordedAction::RemoveBan, {taken.playerName, -1, address}, QString(),
             recorded(outcome));
    }
    BanlistModel *banlist = m_context.banlist();
    switch (outcome) {
    case CommandOutcome::Done: {
        // Rows may have come or gone while the command was under way: the row of the
        // address goes, wherever it stands now.
        const QList<BanEntry> &entries = banlist->entries();
        // Rows are matched by exact address, not by host, and only the first match is removed.
        for (qsizetype row = 0; row < entries.size(); ++row) {
            if (entries[row].address == address) {
                banlist->removeEntry(int(row));
                break;
            }
        }
        m_context.consoleLog()->appendLine(QStringLiteral("> admin.removeAddressFromBanlist ") +
                                           address);
        co_return true;
    }
    // Unknown leaves the model row in place and returns false, like a failure, but it reports the
    // lost reply instead.
    case CommandOutcome::Unknown:
        m_context.consoleLog()->appendLine(QString::fromLatin1(kNoReplyTo) + command);
        co_await reportNoReply(QStringLiteral("Removal Sent"));
        co_return false;
    case CommandOutcome::Failed:
        break;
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
    // Any answer but Yes returns false without sending anything.
    if (m_context.dialogs()->messageBox(QStringLiteral("Are you sure?"),
                                        QStringLiteral("Clear Banlist"), Dialogs::Icon::Question,
                                        Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        co_return false;
    const QString command = QStringLiteral("admin.clearBanList");
    QStringList commands;
    commands.append(command);
    const Delivery delivery = co_await Deliver(m_context.BfCon(), commands);
    if (!self)
        co_return false;
    CommandOutcome outcome = outcomeOf(delivery);
    if (delivery.lost()) {
        const std::optional<QStringList> hosts = co_await bannedHosts();
        if (!self)
            co_return false;
        // After a lost reply, a banlist read back empty counts as cleared.
        outcome = checked(hosts ? std::optional<bool>(hosts->isEmpty()) : std::nullopt);
    }
    // Recorded with an empty player, since clearing concerns no single player.
    note(RecordedAction::ClearBanlist, {}, QString(), recorded(outcome));
    switch (outcome) {
    case CommandOutcome::Done:
        m_context.banlist()->clear();
        m_context.consoleLog()->appendLine(QStringLiteral("> admin.clearBanList"));
        break;
    case CommandOutcome::Unknown:
        m_context.consoleLog()->appendLine(QString::fromLatin1(kNoReplyTo) + command);
        break;
    case CommandOutcome::Failed:
        m_context.consoleLog()->appendLine(QStringLiteral("Unable to Clear Banlist"));
        break;
    }
    co_return outcome == CommandOutcome::Done;
}
