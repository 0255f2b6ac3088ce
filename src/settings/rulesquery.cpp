#include "rulesquery.h"

#include "settings/roundcount.h"
#include "util/clock.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QPointer>
#include <QUdpSocket>

#include <utility>

RulesQuery::RulesQuery(Clock *clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_socket(new QUdpSocket(this)) {
    m_socket->setObjectName(QStringLiteral("wsckRules"));
    // Straight to the server, as the status query: no desktop proxy carries it.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QUdpSocket::readyRead, this, &RulesQuery::wsckRules_DataArrival);
    connect(m_socket, &QUdpSocket::connected, this, &RulesQuery::writePending);
}

RulesQuery::~RulesQuery() {
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

quint16 RulesQuery::localPort() const {
    return m_socket->state() == QAbstractSocket::ConnectedState ? m_socket->localPort() : 0;
}

void RulesQuery::SendRulesQuery(const QString &address, quint16 port) {
    m_address = address;
    m_port = port;
    m_sendRetries = 0;
    send();
}

void RulesQuery::close() {
    ++m_generation;
    m_pending.clear();
    m_socket->abort();
}

void RulesQuery::send() {
    ++m_generation;
    m_socket->abort();
    m_pending = Settings::rulesRequest();
    // An IP address connects at once; a host name is looked up first.
    m_socket->connectToHost(m_address, m_port);
}

void RulesQuery::writePending() {
    if (m_pending.isEmpty())
        return;
    const QByteArray request = std::exchange(m_pending, QByteArray());
    if (m_socket->write(request) == request.size())
        return;
    // The host refused an earlier datagram: try again shortly, a few times only.
    if (m_socket->error() == QAbstractSocket::ConnectionRefusedError &&
        m_sendRetries < kMaxSendRetries) {
        ++m_sendRetries;
        retrySend(m_generation);
    }
}

QCoro::Task<> RulesQuery::retrySend(quint64 generation) {
    QPointer<RulesQuery> self(this);
    co_await WaitSeconds(m_clock, 1);
    if (!self || generation != m_generation)
        co_return;
    send();
}

void RulesQuery::wsckRules_DataArrival() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        emit replyArrived(datagram.data());
    }
}
