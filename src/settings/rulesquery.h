#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class Clock;
class QuerySocket;

// The rules socket wsckRules: asks the server's query port for its rules and hands on
// each reply. Every request goes out from a fresh local port to the server's address and
// query port, and the socket is connected there, so only datagrams from that address and
// port are read; a late reply to an earlier request finds its port closed.
//
//     RulesQuery rules(clock);
//     connect(&rules, &RulesQuery::replyArrived, ..., [&](QByteArray d) { ... });
//     rules.SendRulesQuery(address, 23000);
class RulesQuery : public QObject {
    Q_OBJECT
public:
    // A send the host refused is tried again a second later, at most this often.
    static constexpr int kMaxSendRetries = 3;

    // The clock must outlive this object.
    explicit RulesQuery(Clock *clock, QObject *parent = nullptr);
    ~RulesQuery() override;

    void SendRulesQuery(const QString &address, quint16 port);
    void close();
    // The local port of the current request; 0 while the socket is closed.
    quint16 localPort() const;

signals:
    void replyArrived(const QByteArray &datagram);

private:
    void send();
    QCoro::Task<> retrySend(quint64 generation);

    Clock *m_clock;
    QuerySocket *m_socket;
    QString m_address;
    quint16 m_port = 0;
    quint64 m_generation = 0;
    int m_sendRetries = 0;
};
