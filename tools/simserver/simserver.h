#pragma once

#include "simconfig.h"
#include "simgame.h"
#include "simrandom.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpServer;
class QUdpSocket;
class SimConsoleConnection;

// The practice server: a simulated game server that speaks the remote console (TCP) and
// the status query (UDP) as a real one does, with faults on demand. Tests start it
// in-process; sentrel-simserver wraps it for administrators.
//
//     SimConfig config;
//     config.players = 12;
//     config.isStatic = true;
//     SimServer sim(config);
//     sim.start(QHostAddress("127.0.0.5"), 0, 0); // 0: any free port
//     ... sim.consolePort(), sim.queryPort(), sim.game().chatLog() ...
class SimServer : public QObject {
    Q_OBJECT
public:
    // More console connections than this are closed as soon as they open.
    static constexpr int kMaxConnections = 32;
    // A connection that has not logged in by then is closed.
    static constexpr int kLoginTimeoutMs = 30000;

    explicit SimServer(const SimConfig &config = SimConfig(), QObject *parent = nullptr);
    ~SimServer() override;

    // Listens for the console on consolePort (TCP) and for status queries on queryPort
    // (UDP) of address; port 0 takes any free port. False, with errorString(), when a
    // port is taken or the address is not local.
    bool start(const QHostAddress &address, quint16 consolePort, quint16 queryPort);
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }
    QHostAddress address() const { return m_address; }
    quint16 consolePort() const;
    quint16 queryPort() const;

    SimGame &game() { return m_game; }
    const SimGame &game() const { return m_game; }
    const SimConfig &config() const { return m_config; }

    SimFaults faults() const { return m_config.faults; }
    void setFaults(const SimFaults &faults) { m_config.faults = faults; }
    // The next packet with a command that begins with commandPrefix (letter case
    // ignored; empty: any) meets the loss; the other faults stay as they are.
    void loseNextReply(SimReplyLoss loss, const QString &commandPrefix = {});
    void setCredentials(const QString &user, const QString &password);
    void setLegacyQuery(bool on) { m_config.legacyQuery = on; }

    // Real milliseconds per simulated second; 0 freezes the game.
    void setTickInterval(int ms);
    int tickInterval() const;
    // Runs the game on by this many simulated seconds, at once.
    void advance(int seconds);

    int connectionCount() const;
    int loggedInCount() const;
    // Status queries answered (or, with a fault, not answered) so far; the Q of queryid.
    quint32 queriesHandled() const { return m_queries; }
    // Closes every console connection, as a map change does.
    void dropConnections();

signals:
    // Never carries the password.
    void loginAttempt(const QString &peer, const QString &user, bool accepted);
    void commandReceived(const QString &peer, const QString &command);
    // A command that arrived and was not carried out: the connection closed first.
    void commandDropped(const QString &peer, const QString &command);
    void chatMessage(const QString &text);
    void mapLoaded(const QString &map);

private:
    friend class SimConsoleConnection;

    // The reply loss a packet of these commands meets, counted against its times.
    SimReplyLoss takeReplyLoss(const QStringList &commands);
    QByteArray makeKey();
    QByteArray noise(int minLength, int maxLength);
    bool dropPending() const { return m_dropPending; }
    void onNewConnection();
    void onQueryReadyRead();
    void onMapLoaded();
    void applyDrop();
    void sendDatagrams(const QList<QByteArray> &datagrams, const QHostAddress &to, quint16 port);

    SimConfig m_config;
    SimGame m_game;
    SimRandom m_noise;
    QTcpServer *m_tcp = nullptr;
    QUdpSocket *m_udp = nullptr;
    QTimer m_tick;
    QHostAddress m_address;
    QString m_error;
    QList<QPointer<SimConsoleConnection>> m_connections;
    quint32 m_queries = 0;
    bool m_dropPending = false;
};
