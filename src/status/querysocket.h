#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QUdpSocket;

// A UDP socket for the server's query port, as the status and rules queries use it:
// every request goes out from a fresh local port on a socket connected to the server's
// address and port, so only datagrams from there are read, and a late reply to an earlier
// request finds its port closed. The socket bypasses proxies: no proxy the desktop may
// name carries a UDP query.
class QuerySocket : public QObject {
    Q_OBJECT
public:
    explicit QuerySocket(QObject *parent = nullptr);
    ~QuerySocket() override;

    // Sends request from a fresh port. An IP address connects at once and the request
    // goes out before this returns; a host name is looked up first.
    void send(const QString &address, quint16 port, const QByteArray &request);
    // Closes the socket; a request still waiting for its connection is not sent.
    void close();
    // The local port of the current request; 0 while the socket is closed.
    quint16 localPort() const;

signals:
    // moreWaiting: further datagrams are already there to be read.
    void datagramArrived(const QByteArray &datagram, bool moreWaiting);
    // The host refused an earlier datagram (WSAECONNRESET on Windows), so this request
    // did not go out; the owner may send it again a little later.
    void sendRefused(const QByteArray &request);

private:
    void writePending();
    void readDatagrams();

    QUdpSocket *m_socket;
    QByteArray m_pending;
};
