/*
 * Runs one remote-console client through its stages: the key goes out on connect, then a user
 * credential, a password credential and, once accepted, any number of command packets, each run
 * through SimConsole and answered with one reply packet. onReadyRead feeds raw bytes to the
 * SimWire reader, which the current stage has primed to expect either a credential or a packet,
 * and hands each complete unit to onCredential or onPacket. Every outgoing message goes through
 * send(), which stamps it with a due time and queues it. pump() drains that queue in order,
 * applying the delay and single-byte faults and disconnecting when a message asks for it. The
 * Closing stage stops any further parsing.
 */
#include "simconnection.h"

#include "simconsole.h"
#include "simserver.h"

#include <QTcpSocket>

// The connection takes the socket as its child, so deleting the connection deletes the socket;
// LowDelayOption turns on TCP_NODELAY, so small messages such as the one-byte verdict leave at
// once.
SimConsoleConnection::SimConsoleConnection(QTcpSocket *socket, SimServer *server)
    : QObject(server), m_socket(socket), m_server(server) {
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer =
        QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    // m_clock is the time base for every Out::due, so it has to be running before the first send()
    // below.
    m_clock.start();
    m_pumpTimer.setSingleShot(true);
    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pumpTimer, &QTimer::timeout, this, &SimConsoleConnection::pump);
    m_loginTimer.setSingleShot(true);
    // A client that has not logged in within kLoginTimeoutMs is cut off; onCredential stops this
    // timer on acceptance.
    connect(&m_loginTimer, &QTimer::timeout, this, [this] {
        if (!loggedIn())
            abort();
    });
    m_loginTimer.start(SimServer::kLoginTimeoutMs);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConsoleConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimConsoleConnection::closed);

    // The key is made and the reader primed for the user credential even under the noKey fault;
    // only the sending is skipped, so a client that answers anyway is still decoded against m_key.
    m_key = m_server->makeKey();
    m_reader.expectCredential();
    if (!m_server->faults().noKey)
        send(m_key);
}

void SimConsoleConnection::abort() {
    m_stage = Stage::Closing;
    m_out.clear();
    m_pumpTimer.stop();
    m_socket->abort();
    emit closed();
}

void SimConsoleConnection::closeWhenFlushed() {
    m_stage = Stage::Closing;
    m_closeWhenFlushed = true;
    if (m_out.isEmpty())
        m_socket->disconnectFromHost();
}

void SimConsoleConnection::onReadyRead() {
    const QByteArray data = m_socket->readAll();
    QByteArrayView rest(data);
    // One read may hold several units, such as both credentials together; they are taken one at a
    // time, the loop stops when the reader needs more bytes, and it stops as soon as a refusal or
    // abort has set Closing.
    while (!rest.isEmpty() && m_stage != Stage::Closing) {
        qsizetype used = 0;
        const auto status = m_reader.feed(rest, used);
        rest = rest.sliced(used);
        if (status == SimWire::Reader::Status::NeedMore)
            break;
        if (status == SimWire::Reader::Status::Invalid) {
            // A count or length no client would send: the peer is broken or hostile.
            abort();
            return;
        }
        // The stage is checked after feed(), so once the password is accepted the next unit in the
        // same read is handled as a packet.
        if (m_stage == Stage::Commands)
            onPacket(m_reader.takeStrings());
        else
            onCredential(m_reader.takeCredential());
    }
}

void SimConsoleConnection::onCredential(const QByteArray &block) {
    // Both credentials arrive here: the first call only stores the user and re-primes the reader,
    // the second decides.
    const QString text = SimWire::decodeCredential(block, m_key);
    if (m_stage == Stage::User) {
        m_user = text;
        m_stage = Stage::Password;
        m_reader.expectCredential();
        return;
    }
    const SimConfig &config = m_server->config();
    // Both comparisons are exact, so letter case matters; refuseLogin refuses even correct
    // credentials.
    const bool accepted =
        !config.faults.refuseLogin && m_user == config.user && text == config.password;
    emit m_server->loginAttempt(m_peer, m_user, accepted);
    if (accepted) {
        m_stage = Stage::Commands;
        m_reader.expectPacket();
        m_loginTimer.stop();
        send(QByteArray(1, '\x01'));
    } else {
        // A refused client gets its verdict, then the door.
        m_stage = Stage::Closing;
        // closeAfter makes pump() disconnect right after this byte is written, and Closing keeps
        // onReadyRead from parsing anything the client sent after its password.
        send(QByteArray(1, '\x00'), true);
    }
}

void SimConsoleConnection::onPacket(const QList<QByteArray> &strings) {
    // Primed first, so the reader is ready for the next packet whatever happens below.
    m_reader.expectPacket();
    const std::optional<QStringList> commands = SimWire::commandsOf(strings);
    if (!commands) {
        abort();
        return;
    }
    // Asked once per packet, not per command, so a packet holding three commands uses up one of
    // replyLossTimes.
    const SimReplyLoss loss = m_server->takeReplyLoss(*commands);
    if (loss == SimReplyLoss::CloseFirst) {
        for (const QString &command : *commands)
            emit m_server->commandDropped(m_peer, command);
        abort();
        return;
    }
    SimGame &game = m_server->game();
    QStringList replies;
    for (const QString &command : *commands) {
        emit m_server->commandReceived(m_peer, command);
        // Chat lines a command adds are found by comparing the log's size before and after it, so
        // each new line is emitted exactly once.
        const qsizetype said = game.chatLog().size();
        replies.append(SimConsole::execute(game, command));
        for (qsizetype i = said; i < game.chatLog().size(); ++i)
            emit m_server->chatMessage(game.chatLog()[i]);
    }
    const SimFaults faults = m_server->faults();
    if (!faults.silentConsole && loss != SimReplyLoss::Silent) {
        QByteArray bytes =
            faults.garbageConsole ? m_server->noise(12, 48) : SimWire::encodeReply(replies);
        // At least one byte goes out before the close: a 30-byte reply sends 15, a 1-byte reply
        // sends its one byte.
        if (faults.dropMidReply || loss == SimReplyLoss::Cut)
            send(bytes.left(std::max<qsizetype>(1, bytes.size() / 2)), true);
        else
            send(bytes);
    }
    // A map change closes the connection once its reply is out.
    if (m_server->dropPending())
        closeWhenFlushed();
}

void SimConsoleConnection::send(const QByteArray &bytes, bool closeAfter) {
    const SimFaults faults = m_server->faults();
    Out out;
    out.bytes = bytes;
    // Later messages never overtake earlier ones, even when the delay shrinks.
    out.due = std::max(m_clock.nsecsElapsed() + qint64(faults.replyDelayMs) * 1000000, m_lastDue);
    m_lastDue = out.due;
    out.fragment = faults.fragment;
    out.closeAfter = closeAfter;
    m_out.append(out);
    // Only a send into an empty queue starts pump(); otherwise the pump already running, or
    // waiting on its timer, reaches this message in turn.
    if (m_out.size() == 1)
        pump();
}

void SimConsoleConnection::pump() {
    while (!m_out.isEmpty()) {
        Out &head = m_out.first();
        const qint64 wait = head.due - m_clock.nsecsElapsed();
        if (wait > 0) {
            // Rounded up to whole milliseconds so the timer never fires early; 2.3 ms left waits 3
            // ms.
            m_pumpTimer.start(int((wait + 999999) / 1000000));
            return;
        }
        // With the socket gone nothing queued can leave, so the queue is dropped instead of
        // waiting on.
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            m_out.clear();
            return;
        }
        if (head.fragment) {
            // One byte per write and per pass of the event loop, so the client sees the
            // message trickle in.
            m_socket->write(head.bytes.left(1));
            m_socket->flush();
            head.bytes.remove(0, 1);
            if (!head.bytes.isEmpty()) {
                // A zero-length timer goes back to the event loop between bytes; the message stays
                // at the head, so later messages wait behind it.
                m_pumpTimer.start(0);
                return;
            }
        } else {
            m_socket->write(head.bytes);
            m_socket->flush();
        }
        const bool close = head.closeAfter;
        m_out.removeFirst();
        // A message that closes discards everything queued after it.
        if (close) {
            m_out.clear();
            m_stage = Stage::Closing;
            m_socket->disconnectFromHost();
            return;
        }
    }
    // Reached only with the queue empty, which is the moment closeWhenFlushed() waits for.
    if (m_closeWhenFlushed)
        m_socket->disconnectFromHost();
}
