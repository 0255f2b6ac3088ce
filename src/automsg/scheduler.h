#pragma once

#include "schedule.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class AutoMessages;
class ClockTimer;
class ServerContext;

Q_DECLARE_LOGGING_CATEGORY(lcAutoMsg)

// Broadcasts the auto messages in turn while a server is monitored: tmrMSG ticks every
// minute on the context's clock and the schedule picks the message. The timer runs only
// while monitoring, so Stop pauses the count and Start resumes it.
//
// Each message goes out once through BroadcastMessage, which sends again only what
// certainly did not reach the server; a message the server did not take, or whose reply
// was lost, is noted in the console log as such and the turn goes on. Players never see
// one message twice on a guess.
class AutoMsgScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinuteMs = 60000;

    // The context and the list must outlive the scheduler.
    AutoMsgScheduler(ServerContext &context, const AutoMessages &messages,
                     QObject *parent = nullptr);

    ClockTimer *tmrMSG() const { return m_tmrMSG; }
    qint16 iMinCounter() const { return m_schedule.iMinCounter; }
    qint16 iMsgCounter() const { return m_schedule.iMsgCounter; }
    void resetCounters() { m_schedule.reset(); }

    // One minute of tmrMSG.
    void tmrMSG_Timer();

    // The line the console log gets for a message that did not go out, and for one that
    // went out without a reply, so whether the players saw it is not known.
    static QString failureLine(const QString &timeStamp, const QString &message);
    static QString noReplyLine(const QString &timeStamp, const QString &message);

signals:
    // A scheduled message was taken by the server (delivered true), or not, or its
    // reply was lost (delivered false).
    void messageSent(const QString &message, bool delivered);

private:
    void followSession();
    QCoro::Task<> send(QString message);

    ServerContext &m_context;
    const AutoMessages &m_messages;
    ClockTimer *m_tmrMSG;
    AutoMsgSchedule m_schedule;
};
