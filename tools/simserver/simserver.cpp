/*
 * Runs the simulated server: start opens a TCP listener for console connections and a UDP socket
 * for status queries, and stop tears both down along with every tracked connection. Console
 * sockets become SimConsoleConnection objects held through QPointer, so one that deletes itself
 * leaves a null entry that the counters skip and onNewConnection prunes. Each query datagram is
 * answered by SimQuery::reply, then passed through the configured faults and sent, either at once
 * or after a delay. A timer advances the game one simulated second per tick, and the game's
 * map-loaded callback can schedule a drop of every console connection.
 */
#include "simserver.h"

#include "simconnection.h"
#include "simquery.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>

SimServer::SimServer(const SimConfig &config, QObject *parent)
    : QObject(parent), m_config(config), m_game(config), m_noise(config.seed ^ 0x5eed5eedull) {
    m_game.onMapLoaded = [this] { onMapLoaded(); };
    // The interval is clamped to at least 1 ms so the timer is never set to 0 or a negative value;
    // whether it runs at all is decided in start and setTickInterval.
    m_tick.setInterval(std::max(config.tickMs, 1));
    connect(&m_tick, &QTimer::timeout, this, [this] { advance(1); });
}

SimServer::~SimServer() {
    // The callback is cleared before the members are destroyed, so the game cannot call back into
    // this object during teardown.
    m_game.onMapLoaded = nullptr;
    stop();
}

bool SimServer::start(const QHostAddress &address, quint16 consolePort, quint16 queryPort) {
    // Calling stop first means a second start releases the previous sockets and connections.
    // Calling it again on either failure leaves no half-open listener, so isRunning reports false.
    stop();
    m_error.clear();
    m_tcp = new QTcpServer(this);
    if (!m_tcp->listen(address, consolePort)) {
        m_error = QStringLiteral("cannot listen for the console on %1:%2 (TCP): %3")
                      .arg(address.toString())
                      .arg(consolePort)
                      .arg(m_tcp->errorString());
        stop();
        return false;
    }
    m_udp = new QUdpSocket(this);
    // DontShareAddress makes the bind fail when the port is already bound, rather than sharing it
    // with another socket.
    if (!m_udp->bind(address, queryPort, QAbstractSocket::DontShareAddress)) {
        m_error = QStringLiteral("cannot listen for status queries on %1:%2 (UDP): %3")
                      .arg(address.toString())
                      .arg(queryPort)
                      .arg(m_udp->errorString());
        stop();
        return false;
    }
    m_address = address;
    connect(m_tcp, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    connect(m_udp, &QUdpSocket::readyRead, this, &SimServer::onQueryReadyRead);
    // A static game, or a tick interval of 0 or less, never starts the clock.
    if (!m_config.isStatic && m_config.tickMs > 0)
        m_tick.start();
    return true;
}

void SimServer::stop() {
    m_tick.stop();
    // Each live connection is aborted before the list is deleted; entries whose object is already
    // gone are null, and deleting them does nothing.
    for (const auto &c : std::as_const(m_connections)) {
        if (c)
            c->abort();
    }
    qDeleteAll(m_connections.begin(), m_connections.end());
    m_connections.clear();
    delete m_tcp;
    m_tcp = nullptr;
    delete m_udp;
    m_udp = nullptr;
}

bool SimServer::isRunning() const {
    return m_tcp && m_tcp->isListening();
}

quint16 SimServer::consolePort() const {
    return m_tcp ? m_tcp->serverPort() : 0;
}

quint16 SimServer::queryPort() const {
    return m_udp ? m_udp->localPort() : 0;
}

void SimServer::loseNextReply(SimReplyLoss loss, const QString &commandPrefix) {
    m_config.faults.replyLoss = loss;
    m_config.faults.replyLossTo = commandPrefix;
    // With times set to 1, takeReplyLoss hands out the loss once and then clears it.
    m_config.faults.replyLossTimes = 1;
}

SimReplyLoss SimServer::takeReplyLoss(const QStringList &commands) {
    SimFaults &f = m_config.faults;
    if (f.replyLoss == SimReplyLoss::None || f.replyLossTimes == 0)
        return SimReplyLoss::None;
    const bool struck = std::any_of(commands.begin(), commands.end(), [&f](const QString &c) {
        return c.trimmed().startsWith(f.replyLossTo, Qt::CaseInsensitive);
    });
    if (!struck)
        return SimReplyLoss::None;
    const SimReplyLoss loss = f.replyLoss;
    // A positive count is spent per matching packet. For example, with 2, the first match leaves 1
    // and the second leaves 0 and resets the loss to None. A negative count is never decremented,
    // so the loss repeats on every match.
    if (f.replyLossTimes > 0 && --f.replyLossTimes == 0)
        f.replyLoss = SimReplyLoss::None;
    return loss;
}

void SimServer::setCredentials(const QString &user, const QString &password) {
    m_config.user = user;
    m_config.password = password;
}

void SimServer::setTickInterval(int ms) {
    m_config.tickMs = ms;
    if (ms <= 0) {
        m_tick.stop();
        return;
    }
    // A positive interval clears isStatic so a later start runs the clock; 0 or less stops the
    // timer but leaves isStatic as it was.
    m_config.isStatic = false;
    m_tick.setInterval(ms);
    if (isRunning())
        m_tick.start();
}

int SimServer::tickInterval() const {
    // Reports 0 while the timer is inactive, for example before start, even when an interval is
    // set.
    return m_tick.isActive() ? m_tick.interval() : 0;
}

void SimServer::advance(int seconds) {
    m_game.advance(seconds);
}

int SimServer::connectionCount() const {
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const auto &c) { return !c.isNull(); }));
}

int SimServer::loggedInCount() const {
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const auto &c) { return c && c->loggedIn(); }));
}

void SimServer::dropConnections() {
    for (const auto &c : std::as_const(m_connections)) {
        if (c)
            c->closeWhenFlushed();
    }
}

// The key bytes come from m_noise, which is seeded from config.seed, so the same seed yields the
// same keys.
QByteArray SimServer::makeKey() {
    QByteArray key(10, '\0');
    for (char &b : key)
        b = char(m_noise.range(0, 255));
    return key;
}

QByteArray SimServer::noise(int minLength, int maxLength) {
    // The length is drawn from minLength to maxLength, both included.
    QByteArray bytes(m_noise.range(minLength, maxLength), '\0');
    for (char &b : bytes)
        b = char(m_noise.range(0, 255));
    return bytes;
}

void SimServer::onNewConnection() {
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket *socket = m_tcp->nextPendingConnection();
        // Pruning null entries first makes the cap count only connections that still exist.
        m_connections.removeAll(nullptr);
        if (m_connections.size() >= kMaxConnections) {
            // A socket over the cap is aborted and freed, and the loop goes on to drain the rest
            // of the pending queue.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new SimConsoleConnection(socket, this);
        m_connections.append(connection);
        // The queued deleteLater frees the connection only after the code that emitted closed has
        // returned; its QPointer entry then turns null.
        connect(connection, &SimConsoleConnection::closed, connection, &QObject::deleteLater,
                Qt::QueuedConnection);
    }
}

void SimServer::onMapLoaded() {
    emit mapLoaded(m_game.currentMap().name);
    // m_dropPending collapses several map loads before the event loop turns into a single deferred
    // drop.
    if (!m_config.dropConsoleOnMapChange || m_dropPending)
        return;
    // Connections close once the reply to the command that changed the map is out; a
    // map change from the clock or a test closes them on the next pass of the loop.
    m_dropPending = true;
    QTimer::singleShot(0, this, &SimServer::applyDrop);
}

void SimServer::applyDrop() {
    m_dropPending = false;
    dropConnections();
}

void SimServer::onQueryReadyRead() {
    while (m_udp && m_udp->hasPendingDatagrams()) {
        // Asking for one byte more than kMaxRequest lets an over-long request arrive longer than
        // the limit instead of being cut to exactly it.
        const QNetworkDatagram datagram = m_udp->receiveDatagram(SimQuery::kMaxRequest + 1);
        if (!datagram.isValid() || SimQuery::sectionsOf(datagram.data()) == 0)
            continue;
        // The counter rises before the silentQuery check, so unanswered queries still advance the
        // queryid number.
        ++m_queries;
        const SimFaults &f = m_config.faults;
        if (f.silentQuery)
            continue;
        SimQuery::Options options;
        options.legacy = m_config.legacyQuery;
        options.omitFinal = f.omitFinal;
        QList<QByteArray> out = SimQuery::reply(m_game, datagram.data(), m_queries, options);
        if (f.garbageQuery) {
            for (QByteArray &d : out)
                d = noise(8, 200);
        }
        // dropDatagram is 1-based and is applied before reordering, so it refers to the original
        // order: 2 with three datagrams removes the second. A value out of range removes nothing.
        if (f.dropDatagram > 0 && f.dropDatagram <= out.size())
            out.removeAt(f.dropDatagram - 1);
        if (f.reorderDatagrams)
            std::reverse(out.begin(), out.end());
        if (f.duplicateDatagrams) {
            // Each datagram is sent twice in a row: A B becomes A A B B.
            QList<QByteArray> twice;
            for (const QByteArray &d : out)
                twice << d << d;
            out = twice;
        }
        const QHostAddress to = datagram.senderAddress();
        const quint16 port = quint16(datagram.senderPort());
        if (f.replyDelayMs > 0) {
            // The timer's context object is this, so the send is dropped if the server is
            // destroyed first; if stop runs before it fires, sendDatagrams finds no socket and
            // sends nothing.
            QTimer::singleShot(f.replyDelayMs, Qt::PreciseTimer, this,
                               [this, out, to, port] { sendDatagrams(out, to, port); });
        } else {
            sendDatagrams(out, to, port);
        }
    }
}

void SimServer::sendDatagrams(const QList<QByteArray> &datagrams, const QHostAddress &to,
                              quint16 port) {
    if (!m_udp)
        return;
    for (const QByteArray &d : datagrams)
        m_udp->writeDatagram(d, to, port);
}
