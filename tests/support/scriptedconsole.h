#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A tiny remote console server for session tests: it speaks the log-in exchange and
// answers command packets with whatever the test scripts, including the broken and
// hostile things real networks and servers do.
class ScriptedConsole : public QObject {
    Q_OBJECT
public:
    struct Packet {
        QList<QByteArray> strings; // as received, terminators included
        QStringList commands;      // without "ConsoleMessage 0" and without terminators
    };

    explicit ScriptedConsole(QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }

    // What happens on a new connection.
    QByteArray keyBytes = QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa", 10);
    bool sendKey = true;
    QByteArray beforeKey;    // sent ahead of the key
    QByteArray afterVerdict; // stray bytes right after the verdict
    quint8 verdict = 0x01;
    // Where the server hangs up instead of going on with the log-in.
    enum class HangUp { Never, AfterKey, AfterCredentials, AfterVerdict };
    HangUp hangUp = HangUp::Never;
    // How a reply goes out: in pieces of this many bytes (0 = one write), and whether
    // the connection closes after this many bytes of it (-1 = never).
    int pieceSize = 0;
    int closeAfterBytes = -1;
    // The reply to a command packet; by default "<command>\0" per command... except for
    // echo, which answers its argument. Return an empty array to stay silent.
    std::function<QByteArray(const Packet &)> replier;

    // Helpers to build reply bytes.
    static QByteArray int32(qint32 v);
    static QByteArray reply(const QList<QByteArray> &strings);

    // What arrived.
    QString username;
    QString password;
    QList<Packet> packets;
    int connections = 0;
    // Packets that arrived while an earlier reply was still going out.
    int overlaps = 0;
    QTcpSocket *client() const { return m_client; }
    // Sends bytes to the current client now (late replies, garbage).
    void sendNow(const QByteArray &bytes);

signals:
    void packetReceived();

private:
    void onConnection();
    void onData();
    bool takeCredential(QString &out);
    void writeOut(QByteArray bytes);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_in;
    int m_stage = 0; // 0 user, 1 password, 2 commands
    int m_piecesPending = 0;
};
