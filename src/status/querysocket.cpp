/*
 * Wraps a QUdpSocket for one query at a time. send aborts any earlier connection, keeps the
 * request in m_pending and connects. The connected signal then writes the request once, and
 * readyRead forwards each datagram. A new send or close drops any request still waiting for its
 * connection.
 */
#include "querysocket.h"

#include "statusquery.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <utility>

QuerySocket::QuerySocket(QObject *parent) : QObject(parent), m_socket(new QUdpSocket(this)) {
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QUdpSocket::readyRead, this, &QuerySocket::readDatagrams);
    connect(m_socket, &QUdpSocket::connected, this, &QuerySocket::writePending);
    connect(m_socket, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        qCDebug(lcStatus) << "query socket error" << e << m_socket->errorString();
    });
}

QuerySocket::~QuerySocket() {
    // Disconnected before the abort, so any signal the abort emits reaches no slot of this object
    // while it is being destroyed.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void QuerySocket::send(const QString &address, quint16 port, const QByteArray &request) {
    // The abort closes the previous connection, so a reply to that request no longer reaches this
    // socket.
    m_socket->abort();
    m_pending = request;
    m_socket->connectToHost(address, port);
}

void QuerySocket::close() {
    m_pending.clear();
    m_socket->abort();
}

quint16 QuerySocket::localPort() const {
    return m_socket->state() == QAbstractSocket::ConnectedState ? m_socket->localPort() : 0;
}

void QuerySocket::writePending() {
    if (m_pending.isEmpty())
        return;
    // exchange empties m_pending before the write, so another connected signal cannot send the
    // same request twice.
    const QByteArray request = std::exchange(m_pending, QByteArray());
    if (m_socket->write(request) == request.size())
        return;
    qCDebug(lcStatus) << "query not sent:" << m_socket->errorString();
    // Only a refusal is reported to the owner; any other failure is logged, and the request is
    // dropped.
    if (m_socket->error() == QAbstractSocket::ConnectionRefusedError)
        emit sendRefused(request);
}

void QuerySocket::readDatagrams() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        // An error report (an ICMP refusal, say) reads as no datagram; stop rather than
        // ask again for something that is not there.
        if (!datagram.isValid())
            break;
        // hasPendingDatagrams is asked after the read, so the flag tells the receiver whether more
        // datagrams follow at once.
        emit datagramArrived(datagram.data(), m_socket->hasPendingDatagrams());
    }
}
