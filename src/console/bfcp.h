#pragma once

#include "console/wire.h"
#include "util/waitqueue.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QTcpSocket;

Q_DECLARE_LOGGING_CATEGORY(lcConsole)

// How far one exchange with the console got, and what came back. Whoever might send a
// command again needs the difference: a command that was never written cannot have run,
// so sending it again repeats nothing; one that was written may have run even though its
// reply never came (a slow server, a connection closed part-way through the reply).
struct ConsoleReply {
    enum class Reach {
        // The packet never went out: no open connection, the connection closed first, or
        // the session was stopped while the exchange waited for its turn.
        NotWritten,
        // The packet went out but no complete reply came back.
        Written,
        // A whole reply came back.
        Replied,
    };
    Reach reach = Reach::NotWritten;
    // How many commands the packet carried.
    int commands = 0;
    // One text per reply string read, trailing NUL included, line breaks as the server
    // sent them (LF). Complete only when reach is Replied; a reply cut off part-way holds
    // the strings that arrived whole. A string too long to keep is an empty text here.
    QStringList texts;
    // Index of the first string too long to keep; -1 when none was.
    int firstSkipped = -1;
    // The number of strings the server announced; 0 also when not even that arrived.
    int announced = 0;

    bool written() const { return reach != Reach::NotWritten; }
    // Written but unanswered: the server may have carried the commands out.
    bool lost() const { return reach == Reach::Written; }
    // A whole reply with one usable text per command.
    bool answered() const {
        return reach == Reach::Replied && firstSkipped < 0 && texts.size() == commands;
    }
    // Answered, and every command with the no-output reply: the server did them all.
    bool confirmed() const;
    // The text of reply i, or an empty text.
    QString text(int i = 0) const { return texts.value(i); }
};

// What a caller can say about a command once the exchanges are over.
enum class CommandOutcome {
    Done,    // the server confirmed it, or a check found it carried out
    Failed,  // it never reached the server, the server refused it, or a check found it undone
    Unknown, // it was written, its reply was lost and nothing could tell whether it ran
};

// The one session with the game server's remote console. It owns the TCP socket and is
// the only code that touches it.
//
// Exchanges (log-in and commands) are served one at a time in the order they were asked
// for: a second caller waits for its turn instead of mixing its bytes into the first
// one's. Every wait is a coroutine that sleeps until the socket has news, so the window
// stays responsive and no processor is kept busy. Disconnect ends the exchange in flight
// and every exchange still waiting; they report failure. So does destroying the session.
//
// A reply that did not arrive in time is not forgotten: its bytes are read and dropped
// when they come, so the next reply is read in step with its command.
class BFCP : public QObject {
    Q_OBJECT
public:
    explicit BFCP(QObject *parent = nullptr);
    ~BFCP() override;

    QString Hostname() const;
    void setHostname(const QString &host);
    quint16 Port() const;
    void setPort(quint16 port);
    QString Username() const { return m_username; }
    void setUsername(const QString &user) { m_username = user; }
    QString Password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    bool isConnected() const;
    // Asks the server: true when "echo xyz" comes back as "xyz".
    QCoro::Task<bool> isLoggedIn();
    // Connected: whether still logged in. Not connected: connect and log in again with
    // the stored host, port and credentials.
    QCoro::Task<bool> RenewConnection();

    // Opens the connection and receives the session key. An empty host or port 0 keeps
    // the one stored from before; Hostname() and Port() tell which were used.
    QCoro::Task<bool> Connect(QString host = {}, quint16 port = 0);
    // Sends the credentials; true when the server accepts them. Empty arguments use the
    // stored ones, others replace them. A refused log-in leaves the connection open.
    QCoro::Task<bool> Login(QString username = {}, QString password = {});
    // The byte the server answered the last log-in with; none when no answer came (the
    // server closed the connection or stayed silent), which is not a refusal.
    std::optional<quint8> loginVerdict() const { return m_verdict; }
    // Closes the connection; true once it is closed (also when it already was).
    bool Disconnect();
    // Renews the session: lets the exchange under way end, disconnects, connects to the
    // stored host and port and logs in with the stored credentials. A caller that asks
    // while a renewal is under way does not start another one (which would break off the
    // first) but shares its result.
    QCoro::Task<bool> Reconnect();

    // One command, one write, and how far the exchange got.
    QCoro::Task<ConsoleReply> send(QString command);
    // Several commands in one packet, and how far the exchange got.
    QCoro::Task<ConsoleReply> sendBatch(QStringList commands);

    // One command; the text of the last reply string, trailing NUL included, or an
    // empty text when no reply came.
    QCoro::Task<QString> SendCommand2(QString command);
    // Several commands in one packet; one text per reply string with line breaks as
    // CR LF, or an empty list when the exchange failed, the reply was cut off or it was
    // unusable. A reply cut off part-way is never handed out padded with empty texts.
    QCoro::Task<QStringList> SendCommandEx(QStringList commands);
    // One command written in five pieces; the lines of the last reply string.
    QCoro::Task<QStringList> SendCommand(QString command);

    // The reply to a listing command (the map list, the banlist), whose one string may be
    // far longer than a reply string usually is: it is kept up to Wire::kMaxReplyBytes.
    struct Listing {
        enum class Status { Read, TooLong, NoReply };
        Status status = Status::NoReply;
        // With Read: the reply text, trailing NUL included.
        QString text;
    };
    // One listing command. TooLong when the reply came whole but its string is over the
    // cap (it was read past, the session stays in step); NoReply when no whole reply came.
    QCoro::Task<Listing> SendListing(QString command);

    // Set by Disconnect; cleared by Connect, Login, SendCommand and SendCommand2. While
    // it is set SendCommandEx fails at once.
    bool abortFlag() const { return m_abort; }

    // How long a send or receive waits without any progress before it gives up, and how
    // long connecting may take. Tests shorten them.
    void setWaitLimit(std::chrono::milliseconds limit) { m_waitLimit = limit; }
    std::chrono::milliseconds waitLimit() const { return m_waitLimit; }
    void setConnectLimit(std::chrono::milliseconds limit) { m_connectLimit = limit; }

signals:
    void SocketConnect();
    void SocketDisconnect();
    void SocketLastError(int errorCode, const QString &errorString, int response);
    // A QTcpSocket never cancels an operation on its own; kept for callers that listen.
    void SocketCancel(int status, int response);

private:
    enum class Mode { Closed, AwaitKey, AwaitVerdict, Open };
    enum class WaitEnd { Done, Failed };

    // A ticket in the queue of exchanges; released when the exchange ends.
    class Turn;
    QCoro::Task<std::optional<quint64>> acquireTurn();
    void releaseTurn(quint64 generation);

    QCoro::Task<WaitEnd> waitUntil(std::function<bool()> done, quint64 generation,
                                   std::chrono::milliseconds idleLimit);
    bool sendBytes(const QByteArray &bytes);
    // A reply read after its packet went out: whole, or what had arrived when the wait
    // ended (`complete` false).
    struct Received {
        bool written = false;
        std::optional<Wire::Reply> reply;
    };
    QCoro::Task<Received> exchange(QByteArray packet, quint64 generation);
    QCoro::Task<Received> exchangePieces(QList<QByteArray> pieces, quint64 generation);
    QCoro::Task<std::optional<Wire::Reply>> awaitReply(quint64 index, quint64 generation);
    QCoro::Task<bool> renew();
    void invalidate();
    void resetStream();
    void scheduleWake();

    void onReadyRead();
    void onDisconnected();
    void consumeStream(QByteArrayView data);

    QTcpSocket *m_socket = nullptr;
    QString m_host;
    quint16 m_port = 0;
    QString m_username;
    QString m_password;
    QByteArray m_key;
    bool m_abort = false;
    bool m_destroying = false;
    bool m_wakePending = false;
    bool m_replyArrived = false;
    bool m_closing = false;
    bool m_loginAccepted = false;
    // A renewal is under way; callers that ask meanwhile wait for its result.
    bool m_renewing = false;
    bool m_renewed = false;
    quint64 m_renewals = 0;
    quint64 m_renewalsEnded = 0;

    std::chrono::milliseconds m_waitLimit{2000};
    std::chrono::milliseconds m_connectLimit{10000};

    // Exchanges waiting for their turn or for bytes; woken whenever the socket has news.
    WaitQueue m_waiters;
    // Exchange queue.
    quint64 m_generation = 0;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;

    // Incoming bytes.
    Mode m_mode = Mode::Closed;
    quint64 m_progress = 0;
    std::optional<quint8> m_verdict;
    Wire::ReplyDecoder m_decoder;
    quint64 m_packetsSent = 0;
    quint64 m_repliesRead = 0;
    std::optional<quint64> m_wanted;
    std::optional<Wire::Reply> m_wantedReply;
    // The number of the reply that answers a listing command, read with its larger limit.
    std::optional<quint64> m_listingReply;
};

// Renews the session (BFCP::Reconnect). False when connecting or logging in fails.
QCoro::Task<bool> ReconnectConsole(BFCP *session);

// Sends of one command before an action gives up, counting the first; the session is
// renewed between two of them.
inline constexpr int kMaxCommandAttempts = 3;

// The end of sending commands until the server confirms them.
struct Delivery {
    // The last exchange.
    ConsoleReply reply;
    // How often the packet was written.
    int writes = 0;
    // The session was renewed on the way.
    bool renewed = false;

    bool confirmed() const { return reply.confirmed(); }
    // The last packet was written and its reply lost: the commands may have run, and
    // they were not sent again.
    bool lost() const { return reply.lost(); }
};

// Sends commands in one packet until the server answers each with the no-output reply,
// at most `attempts` times, renewing the session before every further send (a real
// server closes every console connection after a map change, so the first command after
// one lands there). A packet is sent again only when it certainly did not run: it was
// never written, or the server's reply refused it. A packet written without a reply
// ends the sending, lost: the caller checks what it can instead. Its connection, which
// may owe that reply for ever, is closed, so that the next exchange starts in step. The
// session may go away meanwhile; the delivery then ends as it stands.
QCoro::Task<Delivery> Deliver(BFCP *session, QStringList commands,
                              int attempts = kMaxCommandAttempts);

// Reads something back from the server to find out whether a command whose reply was
// lost has run: sends the query commands, renewing the session once when the connection
// is found closed or the reply does not come. The replies, one per query, or nothing when
// none could be read. A query only reads, so sending it twice does no harm.
QCoro::Task<std::optional<QStringList>> ReadBack(BFCP *session, QStringList queries);
