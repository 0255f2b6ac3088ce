#pragma once

#include "status/playersreply.h"
#include "status/serverstatus.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class BFCP;
class Clock;
class QuerySocket;

Q_DECLARE_LOGGING_CATEGORY(lcStatus)

// The status query of the monitored server over UDP: an info query, then a players
// query, then - once no further datagram has come for a short settle time - the roster,
// with each player's address and console id looked up over the console when one is
// given. The object owns the one status socket and is the only code that touches it.
//
// Every query goes out from a fresh local port to the server address and query port,
// and only datagrams from there are read. Even those are read only when they are a reply
// to the request in flight: an info reply carries the info keys, a players reply its
// query id, numbered after the info reply of the cycle. Junk and late replies are
// skipped, so they cannot end a cycle.
//
// Nothing here waits forever: an incomplete info reply is asked for again at most
// kMaxInfoRetries times, a refused send is repeated at most kMaxSendRetries times, and
// a cycle that has produced no roster when its last query has gone unanswered for the
// reply limit ends with cycleAbandoned(), so the display can enable its buttons again.
class StatusQuery : public QObject {
    Q_OBJECT
public:
    static inline const QString kInfoRequest = QStringLiteral("\\info\\");
    static inline const QString kPlayersRequest = QStringLiteral("\\players\\");
    static constexpr int kMaxInfoRetries = 3;
    static constexpr int kMaxSendRetries = 3;

    // The clock must outlive this object.
    explicit StatusQuery(Clock *clock, QObject *parent = nullptr);
    ~StatusQuery() override;

    // ServerAddress: host name or IP of the server; read when a query is sent.
    void setServerAddress(const QString &address) { m_address = address; }
    QString serverAddress() const { return m_address; }
    // Always 23000 for real servers.
    void setQueryPort(quint16 port) { m_port = port; }
    quint16 queryPort() const { return m_port; }
    // The console session for the address lookup; none (the default) skips the lookup.
    void setConsole(BFCP *session);
    // tmrPause: the time a players reply is given to settle, 100 ms.
    void setSettleMs(int ms) { m_settleMs = ms; }
    // How long a query may go unanswered before the cycle is given up; 3000 ms.
    void setReplyLimitMs(int ms) { m_replyLimitMs = ms; }

    // Sends "\info\" (which starts a status cycle) or "\players\"; other texts are sent
    // as they are and their replies read and dropped.
    void SendStatusQuery(const QString &request);
    // Closes the status socket. A cycle that is open ends without any signal.
    void close();

    const ServerStatus &serverStatus() const { return m_status; }
    QString QueryKind() const { return m_queryKind; }
    // Players datagrams read since the last query.
    int DatagramCount() const { return m_datagramCount; }
    bool PlayersComplete() const { return m_players.isComplete(); }
    bool cycleOpen() const { return m_cycleOpen; }
    // Incomplete info replies asked for again in this cycle.
    int infoRetries() const { return m_infoRetries; }
    // The local port of the current query; 0 while the socket is closed.
    quint16 localPort() const;

signals:
    // A query went out. The Retrieve Settings buttons stay disabled until the cycle
    // ends, so that a console retrieval never runs inside a status cycle.
    void queryStarted(const QString &request);
    // A status cycle has a roster: UpdatePlayerDisplay shows it. A players reply in the
    // older layout may give a second, fuller roster in the same cycle.
    void rosterReady(const StatusSnapshot &snapshot);
    // A status cycle ended without a roster.
    void cycleAbandoned();

private:
    void sendQuery(const QString &request);
    void handleDatagram(const QByteArray &bytes, bool moreWaiting);
    void handleInfo(const StatusText::Datagram &reply);
    void handlePlayers(StatusText::Datagram reply);
    bool isPlayersReply(const StatusText::Datagram &datagram) const;
    void abandonCycle();
    void armPause();

    QCoro::Task<> tmrPause_Timer(quint64 generation);
    QCoro::Task<> retryInfo(quint64 generation);
    QCoro::Task<> retrySend(QString request, quint64 generation);
    QCoro::Task<> watchReply(quint64 generation);

    Clock *m_clock;
    QuerySocket *m_socket;
    QPointer<BFCP> m_console;
    QString m_address;
    quint16 m_port = 23000;
    int m_settleMs = 100;
    int m_replyLimitMs = 3000;

    ServerStatus m_status;
    QString m_queryKind;
    PlayersReply m_players;
    // Datagrams stored since the last roster was built.
    bool m_playersChanged = false;
    int m_datagramCount = 0;
    bool m_infoHandled = false;
    // The query number of this cycle's info reply: players replies come after it.
    std::optional<quint64> m_infoQuery;
    int m_infoRetries = 0;
    int m_sendRetries = 0;
    bool m_reconnectedThisCycle = false;
    bool m_cycleOpen = false;
    // Every query, retry and close starts a new generation; waits that wake into a
    // later generation have nothing left to do.
    quint64 m_generation = 0;
    // Counts close(): a roster whose lookup was under way when the socket closed is
    // not shown, and its console is not renewed.
    quint64 m_closes = 0;
    std::optional<quint64> m_pauseArmedFor;
    quint64 m_buildSeq = 0;
    quint64 m_shownSeq = 0;
};
