/*
 * Drives the auto messages from a one-minute timer on the server context's clock, which runs only
 * while the context is in the Monitoring state. Each timeout takes a copy of the current list and
 * asks the schedule for a position. When one is due, it starts a send coroutine that broadcasts
 * the message, notes an undelivered or unconfirmed one in the console log, and emits messageSent.
 */
#include "scheduler.h"

#include "automessages.h"

#include "admin/broadcast.h"
#include "server/servercontext.h"
#include "util/clock.h"
#include "util/clocktimer.h"
#include "util/consolelog.h"
#include "util/guarded.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcAutoMsg, "sentrel.automsg")

AutoMsgScheduler::AutoMsgScheduler(ServerContext &context, const AutoMessages &messages,
                                   QObject *parent)
    : QObject(parent), m_context(context), m_messages(messages),
      m_tmrMSG(new ClockTimer(context.clock(), kMinuteMs, this)) {
    setObjectName(QStringLiteral("AutoMsgScheduler"));
    m_tmrMSG->setObjectName(QStringLiteral("tmrMSG"));
    connect(m_tmrMSG, &ClockTimer::timeout, this, &AutoMsgScheduler::tmrMSG_Timer);
    connect(&m_context, &ServerContext::stateChanged, this, &AutoMsgScheduler::followSession);
    // Called once here so that a context already monitoring starts the timer without waiting for a
    // state change.
    followSession();
}

void AutoMsgScheduler::followSession() {
    const bool monitoring = m_context.state() == ServerContext::SessionState::Monitoring;
    // A running timer is not started again when the state is reported while already monitoring.
    if (monitoring && !m_tmrMSG->isActive())
        m_tmrMSG->start();
    else if (!monitoring)
        m_tmrMSG->stop();
}

void AutoMsgScheduler::tmrMSG_Timer() {
    if (m_context.state() != ServerContext::SessionState::Monitoring)
        return;
    const ActiveSettings &settings = m_context.activeSettings();
    // The position is taken from this copy, so it indexes the same list whose size was counted.
    const QStringList list = m_messages.messages();
    const auto position =
        m_schedule.tick(int(list.size()), settings.AutoMsgEnabled, settings.CycleMinutes);
    if (!position)
        return;
    runGuarded(send(list.at(*position)), QStringLiteral("auto message"), lcAutoMsg);
}

QString AutoMsgScheduler::failureLine(const QString &timeStamp, const QString &message) {
    return timeStamp + QStringLiteral(" Auto message not sent: ") + message;
}

QString AutoMsgScheduler::noReplyLine(const QString &timeStamp, const QString &message) {
    return timeStamp + QStringLiteral(" Auto message sent, no reply: ") + message;
}

QCoro::Task<> AutoMsgScheduler::send(QString message) {
    // The scheduler or the context may be destroyed while the broadcast is awaited, so both are
    // checked before anything else is touched.
    const QPointer<AutoMsgScheduler> self(this);
    const QPointer<ServerContext> context(&m_context);
    const CommandOutcome outcome = co_await BroadcastMessage(context->BfCon(), message);
    if (!self || !context)
        co_return;
    // Only Done counts as delivered. Unknown is logged as sent with no reply and any other outcome
    // as not sent, each with an hh:mm stamp of the context's local time.
    const bool delivered = outcome == CommandOutcome::Done;
    if (!delivered) {
        qCWarning(lcAutoMsg) << (outcome == CommandOutcome::Unknown
                                     ? "auto message sent, its reply lost"
                                     : "auto message not delivered");
        if (ConsoleLog *log = context->consoleLog()) {
            const QString stamp = context->clock()->localTime().toString(QStringLiteral("hh:mm"));
            log->appendLine(outcome == CommandOutcome::Unknown ? noReplyLine(stamp, message)
                                                               : failureLine(stamp, message));
        }
    }
    // Emitted for every outcome once both objects are still alive, with delivered telling Done
    // apart.
    emit messageSent(message, delivered);
}
