#include "statusquery.h"

#include "console/bfcp.h"
#include "status/addresslookup.h"
#include "status/querysocket.h"
#include "util/clock.h"

#include <utility>

Q_LOGGING_CATEGORY(lcStatus, "sentrel.status")

StatusQuery::StatusQuery(Clock *clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_socket(new QuerySocket(this)) {
    connect(m_socket, &QuerySocket::datagramArrived, this, &StatusQuery::handleDatagram);
    connect(m_socket, &QuerySocket::sendRefused, this, [this](const QByteArray &request) {
        // Try again shortly, a few times only.
        if (m_sendRetries >= kMaxSendRetries)
            return;
        ++m_sendRetries;
        retrySend(QString::fromLatin1(request), m_generation);
    });
}

StatusQuery::~StatusQuery() {
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->close();
}

void StatusQuery::setConsole(BFCP *session) {
    m_console = session;
}

quint16 StatusQuery::localPort() const {
    return m_socket->localPort();
}

void StatusQuery::SendStatusQuery(const QString &request) {
    if (request == kInfoRequest) {
        m_infoRetries = 0;
        m_reconnectedThisCycle = false;
    }
    m_sendRetries = 0;
    sendQuery(request);
}

void StatusQuery::sendQuery(const QString &request) {
    // Replies are read as the kind of the last request; those to any other request
    // than info and players are dropped, not taken for a roster.
    m_queryKind = request;
    const bool cycle = request == kInfoRequest || request == kPlayersRequest;
    if (request == kPlayersRequest) {
        m_players.clear();
        m_playersChanged = false;
    } else {
        m_infoQuery.reset();
    }
    m_datagramCount = 0;
    m_infoHandled = false;
    m_cycleOpen = cycle;
    const quint64 generation = ++m_generation;

    // Closing the previous query first keeps its replies out of this one.
    m_socket->close();
    emit queryStarted(request);
    if (cycle)
        watchReply(generation);
    m_socket->send(m_address, m_port, request.toLatin1());
}

void StatusQuery::close() {
    ++m_generation;
    ++m_closes;
    m_cycleOpen = false;
    m_socket->close();
}

namespace {

bool carriesInfoKeys(const StatusText::Datagram &datagram) {
    for (const auto &pair : datagram.pairs) {
        const QString &key = pair.first;
        if (key == QLatin1String("hostname") || key == QLatin1String("mapname") ||
            key == QLatin1String("numplayers") || key == QLatin1String("maxplayers"))
            return true;
    }
    return false;
}

} // namespace

void StatusQuery::handleDatagram(const QByteArray &bytes, bool moreWaiting) {
    const bool info = m_queryKind == kInfoRequest;
    if (!info && m_queryKind != kPlayersRequest)
        return;
    StatusText::Datagram datagram = StatusText::parseDatagram(bytes);
    if (info) {
        if (carriesInfoKeys(datagram))
            handleInfo(datagram);
        else
            qCDebug(lcStatus) << "skipped a datagram that is no info reply";
        return;
    }
    if (isPlayersReply(datagram))
        handlePlayers(std::move(datagram));
    else
        qCDebug(lcStatus) << "skipped a datagram that is no reply to the players query";
    // A copy or a stray as the last datagram still ends the burst; one that follows a
    // finished roster brings nothing new to show.
    if (!moreWaiting && m_playersChanged)
        armPause();
}

bool StatusQuery::isPlayersReply(const StatusText::Datagram &datagram) const {
    if (!datagram.queryId)
        return false;
    // The server numbers the queries it handles: a reply to this players query has a
    // number above that of the info reply before it, which rules out a copy of that too.
    return !m_infoQuery || datagram.queryId->query > *m_infoQuery;
}

void StatusQuery::handleInfo(const StatusText::Datagram &reply) {
    // One info reply per query is acted on; a copy of it would ask twice.
    if (m_infoHandled)
        return;
    m_infoHandled = true;
    if (reply.queryId)
        m_infoQuery = reply.queryId->query;
    const InfoReading reading = readInfoReply(m_status, reply);
    if (reading.valueError) {
        qCDebug(lcStatus) << "info reply with a value that is not a player count";
        abandonCycle();
    } else if (reading.complete) {
        sendQuery(kPlayersRequest);
    } else if (m_infoRetries < kMaxInfoRetries) {
        ++m_infoRetries;
        retryInfo(m_generation);
    } else {
        qCDebug(lcStatus) << "info reply incomplete after" << m_infoRetries << "retries";
        abandonCycle();
    }
}

void StatusQuery::handlePlayers(StatusText::Datagram reply) {
    ++m_datagramCount;
    if (m_players.add(std::move(reply)) == PlayersReply::Added::Stored)
        m_playersChanged = true;
}

void StatusQuery::abandonCycle() {
    if (!m_cycleOpen)
        return;
    m_cycleOpen = false;
    emit cycleAbandoned();
}

void StatusQuery::armPause() {
    // Like enabling a running timer: a settle already under way is not restarted.
    if (m_pauseArmedFor == m_generation)
        return;
    m_pauseArmedFor = m_generation;
    tmrPause_Timer(m_generation);
}

QCoro::Task<> StatusQuery::tmrPause_Timer(quint64 generation) {
    QPointer<StatusQuery> self(this);
    co_await m_clock->sleepMs(m_settleMs);
    if (!self)
        co_return;
    if (m_pauseArmedFor == generation)
        m_pauseArmedFor.reset();
    if (generation != m_generation)
        co_return;
    // A reply in the current layout is read whole or not at all; the rest may still
    // come, and if it does not, the reply limit ends the cycle.
    if (!m_players.olderLayout() && !m_players.isComplete())
        co_return;

    m_playersChanged = false;
    const RosterBuild build = m_players.build(m_status.NumPlayers);
    m_cycleOpen = false;
    StatusSnapshot snapshot{m_status, build.roster, build.AxisCount, m_players.isComplete()};
    // A reply that names nobody is the empty server, whatever the info reply counted.
    if (m_players.isEmptyServer())
        snapshot.status.NumPlayers = 0;
    const quint64 sequence = ++m_buildSeq;
    if (m_console && snapshot.status.NumPlayers != 0 && !snapshot.roster.isEmpty()) {
        const bool mayReconnect = !m_reconnectedThisCycle;
        const quint64 closes = m_closes;
        const auto stillOpen = [self, closes] { return self && self->m_closes == closes; };
        AddressLookup lookup = co_await LookupPlayerAddresses(
            m_console, snapshot.roster, snapshot.status.NumPlayers, mayReconnect, stillOpen);
        if (!stillOpen())
            co_return;
        if (lookup.reconnected)
            m_reconnectedThisCycle = true;
        snapshot.consoleLost = lookup.consoleLost;
        // A later roster has been shown while the console answered: this one is old.
        if (sequence < m_shownSeq)
            co_return;
        snapshot.roster = std::move(lookup.roster);
    }
    m_shownSeq = sequence;
    emit rosterReady(snapshot);
}

QCoro::Task<> StatusQuery::retryInfo(quint64 generation) {
    QPointer<StatusQuery> self(this);
    co_await WaitSeconds(m_clock, 1);
    if (!self || generation != m_generation)
        co_return;
    sendQuery(kInfoRequest);
}

QCoro::Task<> StatusQuery::retrySend(QString request, quint64 generation) {
    QPointer<StatusQuery> self(this);
    co_await WaitSeconds(m_clock, 1);
    if (!self || generation != m_generation)
        co_return;
    sendQuery(request);
}

QCoro::Task<> StatusQuery::watchReply(quint64 generation) {
    QPointer<StatusQuery> self(this);
    co_await m_clock->sleepMs(m_replyLimitMs);
    if (!self || generation != m_generation || !m_cycleOpen)
        co_return;
    qCDebug(lcStatus) << "no usable reply from" << m_address << "port" << m_port;
    abandonCycle();
}
