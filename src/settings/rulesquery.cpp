/*
 * Wraps a query socket that sends the rules request and passes each reply on as replyArrived. A
 * generation counter, raised on every send and on close, lets a delayed retry notice that a newer
 * send or a close came first and drop itself.
 */
#include "rulesquery.h"

#include "settings/roundcount.h"
#include "status/querysocket.h"
#include "util/clock.h"

#include <QPointer>

RulesQuery::RulesQuery(Clock *clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_socket(new QuerySocket(this)) {
    m_socket->setObjectName(QStringLiteral("wsckRules"));
    connect(m_socket, &QuerySocket::datagramArrived, this, &RulesQuery::replyArrived);
    connect(m_socket, &QuerySocket::sendRefused, this, [this] {
        // Try again a second later, a few times only.
        if (m_sendRetries >= kMaxSendRetries)
            return;
        ++m_sendRetries;
        // The generation is captured now, so the retry does nothing if anything sends or closes
        // during the wait.
        retrySend(m_generation);
    });
}

RulesQuery::~RulesQuery() {
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->close();
}

quint16 RulesQuery::localPort() const {
    return m_socket->localPort();
}

void RulesQuery::SendRulesQuery(const QString &address, quint16 port) {
    m_address = address;
    m_port = port;
    m_sendRetries = 0;
    send();
}

void RulesQuery::close() {
    ++m_generation;
    m_socket->close();
}

void RulesQuery::send() {
    ++m_generation;
    m_socket->send(m_address, m_port, Settings::rulesRequest());
}

QCoro::Task<> RulesQuery::retrySend(quint64 generation) {
    // The object may be destroyed during the wait; the QPointer is null then.
    QPointer<RulesQuery> self(this);
    co_await WaitSeconds(m_clock, 1);
    if (!self || generation != m_generation)
        co_return;
    send();
}
