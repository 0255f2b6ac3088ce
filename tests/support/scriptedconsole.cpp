/*
 * Plays a console server on a loopback TCP port for tests. On connecting, a client first gets any
 * beforeKey bytes and the key, then sends two length-prefixed, key-XORed credentials, after which
 * the console writes its verdict byte. From then on, each framed packet is recorded in packets
 * with its commands and answered by replier or by the built-in echo reply. hangUp, closeAfterBytes
 * and pieceSize make it drop the connection at a set stage, cut a reply short, or spread it over
 * event-loop passes. A new connection replaces the old client and restarts the exchange.
 */
#include "scriptedconsole.h"

#include <QTimer>
#include <QtEndian>

ScriptedConsole::ScriptedConsole(QObject *parent) : QObject(parent) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedConsole::onConnection);
}

QByteArray ScriptedConsole::int32(qint32 v) {
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

// For example, {"hi\0"} gives count 1, length 3, then the three bytes, with both integers
// little-endian.
QByteArray ScriptedConsole::reply(const QList<QByteArray> &strings) {
    QByteArray out = int32(qint32(strings.size()));
    for (const QByteArray &s : strings)
        out += int32(qint32(s.size())) + s;
    return out;
}

void ScriptedConsole::onConnection() {
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        ++connections;
        if (m_client)
            m_client->deleteLater();
        m_client = s;
        m_in.clear();
        m_stage = 0;
        connect(s, &QTcpSocket::readyRead, this, &ScriptedConsole::onData);
        if (!beforeKey.isEmpty())
            s->write(beforeKey);
        if (sendKey)
            s->write(keyBytes);
        if (hangUp == HangUp::AfterKey)
            s->disconnectFromHost();
    }
}

bool ScriptedConsole::takeCredential(QString &out) {
    if (m_in.size() < 4)
        return false;
    const qint32 len = qFromLittleEndian<qint32>(m_in.constData());
    if (m_in.size() < 4 + len)
        return false;
    // The length counts a closing byte that is dropped; each remaining byte is XORed with
    // keyBytes, cycling over its first ten bytes.
    QByteArray bytes = m_in.mid(4, len - 1);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ keyBytes[i % 10]);
    out = QString::fromLatin1(bytes);
    m_in.remove(0, 4 + len);
    return true;
}

void ScriptedConsole::writeOut(QByteArray bytes) {
    if (!m_client)
        return;
    // Sends only the first closeAfterBytes bytes and then closes, so the reply arrives cut off.
    if (closeAfterBytes >= 0 && bytes.size() > closeAfterBytes) {
        m_client->write(bytes.left(closeAfterBytes));
        m_client->flush();
        m_client->disconnectFromHost();
        return;
    }
    if (pieceSize <= 0) {
        m_client->write(bytes);
        return;
    }
    // One piece per event-loop pass, so the client really sees them apart.
    QPointer<QTcpSocket> client = m_client;
    for (int i = 0; i < bytes.size(); i += pieceSize) {
        const QByteArray piece = bytes.mid(i, pieceSize);
        ++m_piecesPending;
        // The QPointer lets pieces for a client that has gone be dropped; m_piecesPending lets
        // onData count a packet that arrives while a reply is still going out as an overlap.
        QTimer::singleShot(0, this, [this, client, piece] {
            --m_piecesPending;
            if (client) {
                client->write(piece);
                client->flush();
            }
        });
    }
}

void ScriptedConsole::sendNow(const QByteArray &bytes) {
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    }
}

void ScriptedConsole::onData() {
    m_in += m_client->readAll();
    if (m_stage == 0 && takeCredential(username))
        m_stage = 1;
    if (m_stage == 1 && takeCredential(password)) {
        m_stage = 2;
        if (hangUp == HangUp::AfterCredentials) {
            m_client->disconnectFromHost();
            return;
        }
        m_client->write(QByteArray(1, char(verdict)) + afterVerdict);
        if (hangUp == HangUp::AfterVerdict) {
            m_client->disconnectFromHost();
            return;
        }
    }
    // A packet is a string count followed by that many length-prefixed strings; while it is
    // incomplete, the buffer is kept and the next readyRead tries again.
    while (m_stage == 2 && m_in.size() >= 4) {
        const qint32 count = qFromLittleEndian<qint32>(m_in.constData());
        qsizetype pos = 4;
        Packet packet;
        bool whole = true;
        for (qint32 i = 0; i < count; ++i) {
            if (m_in.size() < pos + 4) {
                whole = false;
                break;
            }
            const qint32 len = qFromLittleEndian<qint32>(m_in.constData() + pos);
            if (m_in.size() < pos + 4 + len) {
                whole = false;
                break;
            }
            packet.strings.append(m_in.mid(pos + 4, len));
            pos += 4 + len;
        }
        if (!whole)
            return;
        m_in.remove(0, pos);
        // The first string is not taken as a command; the others lose trailing NUL and CR bytes.
        for (int i = 1; i < packet.strings.size(); ++i) {
            QByteArray c = packet.strings[i];
            while (c.endsWith('\0') || c.endsWith('\r'))
                c.chop(1);
            packet.commands.append(QString::fromLatin1(c));
        }
        if (m_piecesPending > 0)
            ++overlaps;
        packets.append(packet);
        emit packetReceived();
        QByteArray out;
        if (replier) {
            out = replier(packet);
        } else {
            QList<QByteArray> strings;
            for (const QString &c : packet.commands) {
                if (c.startsWith(QLatin1String("echo ")))
                    strings.append(c.mid(5).toLatin1() + '\0');
                else
                    strings.append(QByteArray(1, '\0'));
            }
            out = reply(strings);
        }
        // An empty reply writes nothing at all.
        if (!out.isEmpty())
            writeOut(out);
    }
}
