#pragma once

#include "simwire.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class SimServer;

// One client of the practice server's remote console: the key, the log-in, then command
// packets answered one reply packet each. Everything it sends passes through one queue,
// where the faults (delay, single-byte writes, cut-off, garbage) are applied.
class SimConsoleConnection : public QObject {
    Q_OBJECT
public:
    SimConsoleConnection(QTcpSocket *socket, SimServer *server);

    QString peer() const { return m_peer; }
    bool loggedIn() const { return m_stage == Stage::Commands; }
    // Sends what is queued, then closes. Nothing more is read.
    void closeWhenFlushed();
    void abort();

signals:
    void closed();

private:
    enum class Stage { User, Password, Commands, Closing };
    struct Out {
        QByteArray bytes;
        qint64 due = 0; // nanoseconds on m_clock
        bool fragment = false;
        bool closeAfter = false;
    };

    void onReadyRead();
    void onCredential(const QByteArray &block);
    void onPacket(const QList<QByteArray> &strings);
    void send(const QByteArray &bytes, bool closeAfter = false);
    void pump();

    QTcpSocket *m_socket;
    SimServer *m_server;
    QString m_peer;
    QByteArray m_key;
    SimWire::Reader m_reader;
    Stage m_stage = Stage::User;
    QString m_user;
    QList<Out> m_out;
    QTimer m_pumpTimer;
    QTimer m_loginTimer;
    QElapsedTimer m_clock;
    qint64 m_lastDue = 0;
    bool m_closeWhenFlushed = false;
};
