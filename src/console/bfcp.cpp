#include "bfcp.h"

#include "util/cp1252.h"
#include "util/strutil.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConsole, "sentrel.console", QtInfoMsg)

using namespace std::chrono_literals;

// Holds the session's exchange queue for one exchange and lets the next caller in when
// it goes out of scope. A Disconnect in between voids the queue; the release then has
// nothing left to do.
class BFCP::Turn {
public:
    Turn(BFCP *session, std::optional<quint64> generation)
        : m_session(session), m_generation(generation) {}
    ~Turn() {
        if (m_generation)
            m_session->releaseTurn(*m_generation);
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    explicit operator bool() const { return m_generation.has_value(); }
    quint64 generation() const { return *m_generation; }

private:
    BFCP *m_session;
    std::optional<quint64> m_generation;
};

BFCP::BFCP(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    connect(m_socket, &QTcpSocket::readyRead, this, &BFCP::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &BFCP::onDisconnected);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        emit SocketConnect();
        scheduleWake();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        emit SocketLastError(int(e), m_socket->errorString(), 0);
        scheduleWake();
    });
    connect(m_socket, &QTcpSocket::stateChanged, this, [this] { scheduleWake(); });
}

BFCP::~BFCP() {
    // Exchanges still waiting end now and report failure: left suspended, their
    // coroutines would never be freed. Their callers check, as after any wait, whether
    // they are still wanted before going on.
    m_destroying = true;
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    ++m_generation;
    m_serving = m_nextTicket;
    m_socket->abort();
    m_waiters.wakeAll();
}

QString BFCP::Hostname() const {
    return m_host;
}

void BFCP::setHostname(const QString &host) {
    m_host = host;
}

quint16 BFCP::Port() const {
    return m_port;
}

void BFCP::setPort(quint16 port) {
    m_port = port;
}

bool BFCP::isConnected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void BFCP::scheduleWake() {
    // Waiting exchanges are resumed from the event loop, never from inside a socket
    // handler or a Disconnect, so none of them runs while this object is half-way
    // through changing its state.
    if (m_wakePending || m_destroying || m_waiters.empty())
        return;
    m_wakePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePending = false;
            m_waiters.wakeAll();
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<quint64>> BFCP::acquireTurn() {
    const quint64 generation = m_generation;
    const quint64 ticket = m_nextTicket++;
    while (m_serving != ticket) {
        if (generation != m_generation)
            co_return std::nullopt;
        co_await m_waiters.wait();
    }
    if (generation != m_generation)
        co_return std::nullopt;
    co_return generation;
}

void BFCP::releaseTurn(quint64 generation) {
    if (generation != m_generation)
        return;
    ++m_serving;
    scheduleWake();
}

void BFCP::invalidate() {
    ++m_generation;
    m_serving = m_nextTicket;
    m_mode = Mode::Closed;
    resetStream();
    // Closing reports the disconnection at once; nobody is resumed until this is done.
    m_closing = true;
    m_socket->abort();
    m_closing = false;
    scheduleWake();
}

void BFCP::resetStream() {
    m_key.clear();
    m_verdict.reset();
    m_loginAccepted = false;
    m_decoder.reset();
    m_packetsSent = 0;
    m_repliesRead = 0;
    m_wanted.reset();
    m_wantedReply.reset();
    m_listingReply.reset();
    m_replyArrived = false;
}

QCoro::Task<BFCP::WaitEnd> BFCP::waitUntil(std::function<bool()> done, quint64 generation,
                                           std::chrono::milliseconds idleLimit) {
    // The limit counts from the last byte that arrived, so a long reply that keeps
    // coming is read to its end while a silent server costs one limit. A server that
    // trickles bytes forever is still cut off after ten limits in all.
    QDeadlineTimer idle(idleLimit);
    const QDeadlineTimer total(idleLimit * 10);
    quint64 seen = m_progress;
    while (true) {
        if (generation != m_generation)
            co_return WaitEnd::Failed;
        if (done())
            co_return WaitEnd::Done;
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            co_return WaitEnd::Failed;
        if (m_progress != seen) {
            seen = m_progress;
            idle.setRemainingTime(idleLimit);
        }
        if (idle.hasExpired() || total.hasExpired())
            co_return WaitEnd::Failed;
        const auto remaining =
            std::min(idle.remainingTimeAsDuration(), total.remainingTimeAsDuration());
        co_await m_waiters.wait(std::chrono::duration_cast<std::chrono::milliseconds>(remaining) +
                                1ms);
    }
}

bool BFCP::sendBytes(const QByteArray &bytes) {
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->write(bytes) == bytes.size();
}

void BFCP::onReadyRead() {
    // The socket is unbuffered: reading is also how a close by the server shows (a read
    // that finds the end), so read rather than count bytes first, and read until a read
    // finds nothing. A close that came with the last bytes (a server that hangs up
    // right after the session key) is announced no more once those bytes are read.
    constexpr qint64 kChunk = 64 * 1024;
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        const QByteArray data = m_socket->read(kChunk);
        if (data.isEmpty())
            break;
        ++m_progress;
        QByteArrayView rest(data);
        switch (m_mode) {
        case Mode::Closed:
            break;
        case Mode::AwaitKey: {
            const qsizetype take =
                std::min<qsizetype>(Wire::kKeyLength - m_key.size(), rest.size());
            m_key.append(rest.first(take));
            // Anything after the key came before the credentials went out, so it cannot
            // be the verdict: it is dropped.
            break;
        }
        case Mode::AwaitVerdict:
            m_verdict = quint8(rest[0]);
            break;
        case Mode::Open:
            consumeStream(rest);
            break;
        }
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            break;
    }
    if (m_replyArrived && !m_closing) {
        // The common case, a reply for the exchange in flight: resume it at once
        // instead of one more pass of the event loop later.
        m_replyArrived = false;
        m_waiters.wakeAll();
    } else {
        scheduleWake();
    }
}

void BFCP::consumeStream(QByteArrayView data) {
    while (!data.isEmpty()) {
        // Bytes nobody asked for (no command outstanding) are not a reply.
        if (m_repliesRead >= m_packetsSent && !m_decoder.midReply())
            return;
        qsizetype used = 0;
        m_decoder.setKeepLimit(m_listingReply == m_repliesRead ? Wire::kMaxReplyBytes
                                                               : Wire::kMaxKeptString);
        const auto status = m_decoder.feed(data, used);
        data = data.sliced(used);
        if (status == Wire::ReplyDecoder::Status::NeedMore)
            return;
        if (status == Wire::ReplyDecoder::Status::Invalid) {
            qCWarning(lcConsole) << "the server sent a reply that is not a reply; closing";
            m_mode = Mode::Closed;
            m_socket->abort();
            return;
        }
        Wire::Reply reply = m_decoder.take();
        if (m_wanted && *m_wanted == m_repliesRead) {
            m_wantedReply = std::move(reply);
            m_replyArrived = true;
        }
        ++m_repliesRead;
    }
}

void BFCP::onDisconnected() {
    // Whatever arrived with the close is still read.
    onReadyRead();
    emit SocketDisconnect();
    scheduleWake();
}

QCoro::Task<bool> BFCP::Connect(QString host, quint16 port) {
    m_abort = false;
    if (!host.isEmpty())
        m_host = host;
    if (port != 0)
        m_port = port;

    // A new connection ends whatever the old one was doing.
    invalidate();
    const std::optional<quint64> ticket = co_await acquireTurn();
    Turn turn(this, ticket);
    if (!turn)
        co_return false;
    const quint64 generation = turn.generation();

    m_mode = Mode::AwaitKey;
    // Unbuffered: a write goes straight to the network instead of through a write buffer
    // and an extra turn of the event loop.
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    const auto connected =
        co_await waitUntil([this] { return m_socket->state() == QAbstractSocket::ConnectedState; },
                           generation, m_connectLimit);
    if (connected != WaitEnd::Done || generation != m_generation) {
        if (generation == m_generation) {
            m_mode = Mode::Closed;
            m_socket->abort();
        }
        co_return false;
    }
    const auto keyed = co_await waitUntil([this] { return m_key.size() == Wire::kKeyLength; },
                                          generation, m_waitLimit);
    if (keyed != WaitEnd::Done) {
        qCDebug(lcConsole) << "no session key from" << m_host;
        if (generation == m_generation)
            Disconnect();
        co_return false;
    }
    m_mode = Mode::Open;
    co_return true;
}

QCoro::Task<bool> BFCP::Login(QString username, QString password) {
    m_abort = false;
    if (username.isEmpty())
        username = m_username;
    else
        m_username = username;
    if (password.isEmpty())
        password = m_password;
    else
        m_password = password;

    const std::optional<quint64> ticket = co_await acquireTurn();
    Turn turn(this, ticket);
    if (!turn || m_mode != Mode::Open || m_loginAccepted)
        co_return false;
    const quint64 generation = turn.generation();

    m_verdict.reset();
    m_mode = Mode::AwaitVerdict;
    if (!sendBytes(Wire::EncodeCredential(username, m_key)) ||
        !sendBytes(Wire::EncodeCredential(password, m_key))) {
        m_mode = Mode::Open;
        co_return false;
    }
    const auto end =
        co_await waitUntil([this] { return m_verdict.has_value(); }, generation, m_waitLimit);
    if (generation != m_generation)
        co_return false;
    m_mode = Mode::Open;
    m_loginAccepted = end == WaitEnd::Done && *m_verdict == Wire::kLoginAccepted;
    co_return m_loginAccepted;
}

bool BFCP::Disconnect() {
    if (m_socket->state() == QAbstractSocket::UnconnectedState && m_mode == Mode::Closed)
        return true;
    m_abort = true;
    invalidate();
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

QCoro::Task<std::optional<Wire::Reply>> BFCP::awaitReply(quint64 index, quint64 generation) {
    m_wanted = index;
    m_wantedReply.reset();
    const auto end =
        co_await waitUntil([this] { return m_wantedReply.has_value(); }, generation, m_waitLimit);
    if (generation != m_generation)
        co_return std::nullopt;
    std::optional<Wire::Reply> reply;
    if (end == WaitEnd::Done)
        reply = std::move(m_wantedReply);
    else if (m_repliesRead == index && m_decoder.midReply() && !m_decoder.broken())
        reply = m_decoder.inProgress();
    m_wanted.reset();
    m_wantedReply.reset();
    co_return reply;
}

QCoro::Task<BFCP::Received> BFCP::exchange(QByteArray packet, quint64 generation) {
    Received out;
    if (m_mode != Mode::Open || !sendBytes(packet))
        co_return out;
    out.written = true;
    out.reply = co_await awaitReply(m_packetsSent++, generation);
    co_return out;
}

QCoro::Task<BFCP::Received> BFCP::exchangePieces(QList<QByteArray> pieces, quint64 generation) {
    Received out;
    if (m_mode != Mode::Open)
        co_return out;
    for (const QByteArray &piece : pieces)
        out.written = sendBytes(piece) || out.written;
    if (!out.written)
        co_return out;
    out.reply = co_await awaitReply(m_packetsSent++, generation);
    co_return out;
}

bool ConsoleReply::confirmed() const {
    if (!answered() || commands == 0)
        return false;
    return std::all_of(texts.begin(), texts.end(), Wire::IsNoOutputReply);
}

namespace {

ConsoleReply replyOf(bool written, const std::optional<Wire::Reply> &reply, int commands) {
    ConsoleReply out;
    out.commands = commands;
    if (!written)
        return out;
    out.reach = ConsoleReply::Reach::Written;
    if (!reply)
        return out;
    for (const QByteArray &string : reply->strings)
        out.texts.append(Cp1252::decode(string));
    out.firstSkipped = reply->firstSkipped;
    out.announced = reply->announced;
    if (reply->complete)
        out.reach = ConsoleReply::Reach::Replied;
    return out;
}

// The strings a caller may use: those before the first one too long to keep.
QStringList usableTexts(const ConsoleReply &reply) {
    return reply.firstSkipped >= 0 ? reply.texts.first(reply.firstSkipped) : reply.texts;
}

} // namespace

QCoro::Task<ConsoleReply> BFCP::send(QString command) {
    m_abort = false;
    const std::optional<quint64> ticket = co_await acquireTurn();
    Turn turn(this, ticket);
    if (!turn)
        co_return replyOf(false, std::nullopt, 1);
    qCDebug(lcConsole) << "send" << command;
    const Received got = co_await exchange(Wire::EncodeCommand(command), turn.generation());
    co_return replyOf(got.written, got.reply, 1);
}

QCoro::Task<ConsoleReply> BFCP::sendBatch(QStringList commands) {
    const int count = int(commands.size());
    if (m_abort || commands.isEmpty())
        co_return replyOf(false, std::nullopt, count);
    const std::optional<quint64> ticket = co_await acquireTurn();
    Turn turn(this, ticket);
    if (!turn)
        co_return replyOf(false, std::nullopt, count);
    qCDebug(lcConsole) << "send batch" << commands;
    const Received got = co_await exchange(Wire::EncodeCommands(commands), turn.generation());
    co_return replyOf(got.written, got.reply, count);
}

QCoro::Task<QString> BFCP::SendCommand2(QString command) {
    const ConsoleReply reply = co_await send(command);
    // A reply cut off part-way still gives the text of the last string that came whole.
    const QStringList texts = usableTexts(reply);
    co_return texts.isEmpty() ? QString() : texts.last();
}

QCoro::Task<QStringList> BFCP::SendCommandEx(QStringList commands) {
    if (m_abort || commands.isEmpty())
        co_return QStringList();
    const ConsoleReply reply = co_await sendBatch(commands);
    // Only a whole reply counts: the strings of one cut off part-way would stand for
    // values the server never sent.
    if (reply.reach != ConsoleReply::Reach::Replied || reply.firstSkipped >= 0 ||
        reply.texts.isEmpty())
        co_return QStringList();
    QStringList texts = reply.texts;
    for (QString &text : texts)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    co_return texts;
}

QCoro::Task<QStringList> BFCP::SendCommand(QString command) {
    m_abort = false;
    const std::optional<quint64> ticket = co_await acquireTurn();
    Turn turn(this, ticket);
    if (!turn)
        co_return QStringList();
    const QByteArray text = Cp1252::encode(Wire::TerminateCommands(QStringList(command)).first());
    QByteArray count, headerLength, textLength;
    Wire::appendInt32(count, 2);
    Wire::appendInt32(headerLength, Wire::kHeaderLength);
    Wire::appendInt32(textLength, qint32(text.size()));
    QList<QByteArray> pieces;
    pieces << count << headerLength << QByteArray(Wire::kHeader, Wire::kHeaderLength) << textLength
           << text;
    const Received got = co_await exchangePieces(pieces, turn.generation());
    const QStringList texts = usableTexts(replyOf(got.written, got.reply, 1));
    if (texts.isEmpty())
        co_return QStringList();
    co_return texts.last().split(QLatin1Char('\n'));
}

QCoro::Task<BFCP::Listing> BFCP::SendListing(QString command) {
    m_abort = false;
    const std::optional<quint64> ticket = co_await acquireTurn();
    Turn turn(this, ticket);
    if (!turn)
        co_return Listing{};
    qCDebug(lcConsole) << "send listing" << command;
    m_listingReply = m_packetsSent;
    const Received got = co_await exchange(Wire::EncodeCommand(command), turn.generation());
    const std::optional<Wire::Reply> &reply = got.reply;
    // A reply cut short is no listing: what arrived may stop anywhere.
    if (!reply || !reply->complete || reply->strings.isEmpty())
        co_return Listing{};
    if (reply->oversize())
        co_return Listing{Listing::Status::TooLong, QString()};
    co_return Listing{Listing::Status::Read, Cp1252::decode(reply->strings.last())};
}

QCoro::Task<bool> BFCP::isLoggedIn() {
    const QString reply = co_await SendCommand2(QStringLiteral("echo xyz"));
    co_return Str::DropRight(reply, 1) == QLatin1String("xyz");
}

QCoro::Task<bool> BFCP::RenewConnection() {
    if (isConnected()) {
        const bool loggedIn = co_await isLoggedIn();
        co_return loggedIn;
    }
    const bool connected = co_await Connect();
    if (!connected)
        co_return false;
    const bool accepted = co_await Login();
    co_return accepted;
}

QCoro::Task<bool> BFCP::Reconnect() {
    if (m_destroying)
        co_return false;
    if (m_renewing) {
        // A second renewal would break off the first one's connection or log-in.
        const quint64 joined = m_renewals;
        while (m_renewalsEnded < joined) {
            if (m_destroying)
                co_return false;
            co_await m_waiters.wait();
        }
        co_return m_renewed;
    }
    m_renewing = true;
    const quint64 mine = ++m_renewals;
    const bool renewed = co_await renew();
    m_renewing = false;
    m_renewalsEnded = mine;
    m_renewed = renewed;
    scheduleWake();
    co_return renewed;
}

QCoro::Task<bool> BFCP::renew() {
    {
        // The exchange under way ends first: broken off, its command could run on the
        // server without anyone learning of it.
        const std::optional<quint64> ticket = co_await acquireTurn();
        Turn turn(this, ticket);
    }
    if (m_destroying)
        co_return false;
    Disconnect();
    const bool connected = co_await Connect();
    if (!connected)
        co_return false;
    const bool accepted = co_await Login();
    co_return accepted;
}

QCoro::Task<bool> ReconnectConsole(BFCP *session) {
    const bool renewed = co_await session->Reconnect();
    co_return renewed;
}

namespace {

QCoro::Task<ConsoleReply> sendPacket(BFCP *session, QStringList commands) {
    if (commands.size() == 1) {
        ConsoleReply reply = co_await session->send(commands.first());
        co_return reply;
    }
    ConsoleReply reply = co_await session->sendBatch(commands);
    co_return reply;
}

} // namespace

QCoro::Task<Delivery> Deliver(BFCP *session, QStringList commands, int attempts) {
    // The session may go away with the window while a send waits.
    const QPointer<BFCP> guard(session);
    Delivery out;
    out.reply.commands = int(commands.size());
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) {
            const bool renewed = co_await ReconnectConsole(session);
            if (!renewed || !guard)
                co_return out;
            out.renewed = true;
        }
        out.reply = co_await sendPacket(session, commands);
        if (!guard)
            co_return out;
        if (out.reply.written())
            ++out.writes;
        if (out.reply.lost() && session->isConnected()) {
            // The connection may owe this reply for ever; closed, the next exchange
            // starts in step over a fresh log-in instead of taking it for its own.
            session->Disconnect();
        }
        if (out.reply.confirmed() || out.reply.lost())
            co_return out;
    }
    co_return out;
}

QCoro::Task<std::optional<QStringList>> ReadBack(BFCP *session, QStringList queries) {
    const QPointer<BFCP> guard(session);
    // A fresh connection: after a lost reply the old one may be closed, or still owe a
    // reply that would never come.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const bool renewed = co_await ReconnectConsole(session);
        if (!renewed || !guard)
            co_return std::nullopt;
        const ConsoleReply reply = co_await sendPacket(session, queries);
        if (!guard)
            co_return std::nullopt;
        if (reply.answered())
            co_return reply.texts;
        // Closed again before the query went out: one more fresh connection.
        if (reply.written())
            co_return std::nullopt;
    }
    co_return std::nullopt;
}
