/*
 * Implements the console subcommand. It parses and checks the options and finds the password. It
 * then runs a coroutine that connects to the remote console, logs in, and sends the commands
 * either one per request or all in one batch. Each reply is printed to standard output, either as
 * Windows-1252 bytes or with its control characters escaped, and every problem goes to standard
 * error. The outcome of the run becomes the process exit status, which covers usage errors, failed
 * connections, refused log-ins, missing replies and server error texts.
 */
#include "cli_console.h"
#include "subcommand.h"

#include "cli/escape.h"
#include "cli/password.h"
#include "console/bfcp.h"
#include "util/cp1252.h"

#include <QAbstractSocket>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

namespace {

// The process exit statuses. kExitStatuses and the header describe the same numbers.
enum Exit { Ok = 0, Usage = 1, NoConnection = 2, Refused = 3, NoReply = 4, ServerError = 5 };

// Connecting has its own limit: the --wait limit is for a server that stops making
// progress, and a handshake across the world may take longer than a reply.
constexpr int kConnectLimitMs = 10000;

// One stream on standard error shared by all messages, built on first use.
QTextStream &err() {
    static QTextStream stream(stderr);
    return stream;
}

void writeOut(const QByteArray &bytes) {
    // Replies go out as raw bytes, flushed after each one so no printed reply is held back in the
    // buffer.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The reply as the server sent it, without the trailing NUL. The batch send has turned
// each LF into CR LF; that is undone, so both modes print the same.
QString serverText(QString reply, bool batch) {
    // Only one trailing NUL is dropped, and only when the reply ends with it.
    if (reply.endsWith(QChar(0)))
        reply.chop(1);
    if (batch)
        reply.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return reply;
}

void printReply(const QString &text, bool raw) {
    if (raw) {
        // Raw mode prints the server's text encoded as Windows-1252, control characters and all,
        // followed by a line feed.
        writeOut(Cp1252::encode(text) + '\n');
        return;
    }
    QString shown = text;
    // Otherwise CR LF becomes LF, the remaining control characters are escaped, and the line is
    // printed as UTF-8.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    writeOut((escapeControls(shown) + QLatin1Char('\n')).toUtf8());
}

// The server answers a command it cannot run with "Error  (N): <line>" and
// "Error : <message>" on two lines.
bool isServerError(const QString &text) {
    // Matches at the start of the text only. "Error  (12): bad" and "Error : unknown" match, and
    // "Errors: none" does not.
    static const QRegularExpression form(QStringLiteral("^Error(?:  \\(\\d+\\)| ): "));
    return form.match(text).hasMatch();
}

struct Options {
    // Milliseconds to wait without progress from the server. The default matches the parser's; a
    // given value is checked to lie from 1 to 600000 before use.
    int waitMs = 2000;
    QString host;
    // Default remote console port, the same as the parser's default.
    quint16 port = 4711;
    QString user;
    QString password;
    bool batch = false;
    bool raw = false;
    QStringList commands;
};

// What the socket reported while connecting and logging in, to say what went wrong.
struct SocketNews {
    // Set once the socket connected, so a later failure is about the session key, not about
    // reaching the host.
    bool connected = false;
    // The last socket error reported, if any, together with its text.
    std::optional<QAbstractSocket::SocketError> error;
    QString errorText;
};

void reportNoConnection(const Options &o, const SocketNews &news) {
    const QString where = o.host + QLatin1Char(':') + QString::number(o.port);
    // Connected but no key: a remote close is reported as such, anything else as silence within
    // the wait limit.
    if (news.connected) {
        if (news.error == QAbstractSocket::RemoteHostClosedError)
            err() << where << " closed the connection before sending the session key.\n";
        else
            err() << where << " sent no session key within " << o.waitMs << " ms.\n";
        return;
    }
    // When no socket error was reported, the failure is treated as a timeout of the connect limit.
    switch (news.error.value_or(QAbstractSocket::SocketTimeoutError)) {
    case QAbstractSocket::HostNotFoundError:
        err() << "The host name " << o.host << " is not known.\n";
        break;
    case QAbstractSocket::ConnectionRefusedError:
        err() << where << " refused the connection: no remote console listens on that port.\n";
        break;
    case QAbstractSocket::SocketTimeoutError:
        err() << where << " cannot be reached: no answer within " << kConnectLimitMs << " ms.\n";
        break;
    default:
        err() << where << " cannot be reached: " << news.errorText << ".\n";
        break;
    }
}

QCoro::Task<int> run(Options options) {
    SocketNews news;
    BFCP session;
    // The handlers record what the socket reports, for reportNoConnection. They are connected
    // before Connect so nothing reported while connecting is missed.
    QObject::connect(&session, &BFCP::SocketConnect, &session, [&news] { news.connected = true; });
    QObject::connect(&session, &BFCP::SocketLastError, &session,
                     [&news](int code, const QString &text, int) {
                         news.error = QAbstractSocket::SocketError(code);
                         news.errorText = text;
                     });
    // The limits, host and port are all set before Connect is awaited.
    session.setWaitLimit(std::chrono::milliseconds(options.waitMs));
    session.setConnectLimit(std::chrono::milliseconds(kConnectLimitMs));
    session.setHostname(options.host);
    session.setPort(options.port);
    const bool connected = co_await session.Connect();
    if (!connected) {
        reportNoConnection(options, news);
        co_return NoConnection;
    }
    const bool accepted = co_await session.Login(options.user, options.password);
    if (!accepted) {
        // A verdict means the server answered the log-in and refused it. Without one, the
        // connection state tells a closed connection from a silent one, and it is read before
        // Disconnect changes it.
        const std::optional<quint8> verdict = session.loginVerdict();
        const bool closed = !session.isConnected();
        session.Disconnect();
        if (verdict) {
            err() << "The server refused the log-in as " << options.user << ".\n";
            co_return Refused;
        }
        if (closed)
            err() << "The server closed the connection after the session key, before "
                     "answering the log-in.\n";
        else
            err() << "The server did not answer the log-in within " << options.waitMs << " ms.\n";
        co_return NoConnection;
    }
    int status = Ok;
    if (options.batch) {
        const ConsoleReply reply = co_await session.sendBatch(options.commands);
        // The texts that arrived whole are printed, also of a reply cut off part-way.
        const QStringList arrived =
            reply.firstSkipped >= 0 ? reply.texts.first(reply.firstSkipped) : reply.texts;
        for (const QString &one : arrived) {
            const QString text = serverText(one, false);
            printReply(text, options.raw);
            if (isServerError(text))
                status = ServerError;
        }
        // These checks run after printing and set NoReply, which replaces any ServerError found
        // above. A batch that was cut off or got no reply exits 4 even when a printed text was an
        // error.
        if (arrived.isEmpty() && reply.reach != ConsoleReply::Reach::Replied) {
            err() << "No reply arrived for the batch of commands.\n";
            status = NoReply;
        } else if (reply.reach != ConsoleReply::Reach::Replied || reply.firstSkipped >= 0) {
            err() << "The reply to the batch of commands was cut off after " << arrived.size()
                  << " of its " << reply.announced << " texts.\n";
            status = NoReply;
        } else if (arrived.isEmpty()) {
            err() << "No reply arrived for the batch of commands.\n";
            status = NoReply;
        }
    } else {
        for (const QString &command : options.commands) {
            const QString reply = co_await session.SendCommand2(command);
            // An empty reply means none arrived: the remaining commands are not sent and the
            // status is NoReply.
            if (reply.isEmpty()) {
                err() << "No reply arrived for \"" << command << "\".\n";
                status = NoReply;
                break;
            }
            const QString text = serverText(reply, false);
            printReply(text, options.raw);
            // A server error text sets status 5, but the following commands are still sent.
            if (isServerError(text))
                status = ServerError;
        }
    }
    // The session is closed after the commands, whatever their outcome.
    session.Disconnect();
    co_return status;
}

// Appended to the help description so that --help lists the exit statuses.
const char kExitStatuses[] =
    "Exit status: 0 every reply arrived; 1 usage error; 2 no connection (the host name is\n"
    "not known, the connection was refused or the host cannot be reached), no session key,\n"
    "or the connection closed or went silent before the log-in was answered; 3 the server\n"
    "refused the log-in; 4 a reply did not arrive or was cut off; 5 a reply was the\n"
    "server's error text (\"Error  (N): ...\" / \"Error : ...\"; the other commands were\n"
    "still sent).";

} // namespace

// Returns the exit status: Usage for bad options, Ok when help or version was printed, and
// otherwise the status that run returns.
int runConsoleCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends commands to a game server's remote console and prints each reply.\n"
                       "The password comes from --password-file, the environment variable "
                       "SENTREL_PASSWORD, or a prompt.\n"
                       "Characters of a reply that do not print are shown as \\xHH unless "
                       "--raw is given.\n") +
        QLatin1String(kExitStatuses));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Server address."),
                                     QStringLiteral("H"));
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("Remote console port (default 4711)."),
                                     QStringLiteral("PORT"), QStringLiteral("4711"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Console user name."),
                                     QStringLiteral("U"));
    const QCommandLineOption fileOpt(QStringLiteral("password-file"),
                                     QStringLiteral("File whose first line is the password."),
                                     QStringLiteral("F"));
    const QCommandLineOption batchOpt(QStringLiteral("batch"),
                                      QStringLiteral("Send all commands in one packet."));
    const QCommandLineOption rawOpt(
        QStringLiteral("raw"),
        QStringLiteral("Print the replies' bytes as the server sent them (Windows-1252), "
                       "control characters included."));
    const QCommandLineOption waitOpt(
        QStringLiteral("wait"),
        QStringLiteral("Milliseconds to wait for the server without progress (default 2000)."),
        QStringLiteral("MS"), QStringLiteral("2000"));
    parser.addOptions({hostOpt, portOpt, userOpt, fileOpt, batchOpt, rawOpt, waitOpt});
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("Console commands, each one argument."),
                                 QStringLiteral("COMMAND..."));

    // Usage means the parser rejected the arguments; Answered means help or version was printed.
    switch (Cli::parseSubcommand(parser, arguments, QStringLiteral("[options] COMMAND..."),
                                 QStringLiteral("console [options] COMMAND..."))) {
    case Cli::Parsed::Usage:
        // There is no --password option, so someone who tries one is told where the password may
        // come from.
        if (parser.unknownOptionNames().contains(QLatin1String("password")))
            err() << "The password is never taken from the command line, where other users "
                     "can read it: give --password-file or set SENTREL_PASSWORD.\n";
        return Usage;
    case Cli::Parsed::Answered:
        return Ok;
    case Cli::Parsed::Run:
        break;
    }

    Options options;
    options.host = parser.value(hostOpt);
    options.user = parser.value(userOpt);
    options.batch = parser.isSet(batchOpt);
    options.raw = parser.isSet(rawOpt);
    options.commands = parser.positionalArguments();
    bool portOk = false;
    // The port is parsed as unsigned and range-checked before being narrowed to quint16, so 70000
    // is rejected instead of wrapping to 4464.
    const uint port = parser.value(portOpt).toUInt(&portOk);
    // The checks run in this order: host and user, port, commands, then wait, and the first
    // failure decides the message.
    if (options.host.isEmpty() || options.user.isEmpty()) {
        err() << "Give the server with --host and the user name with --user.\n";
        return Usage;
    }
    if (!portOk || port == 0 || port > 65535) {
        err() << "The port must be a number from 1 to 65535.\n";
        return Usage;
    }
    if (options.commands.isEmpty()) {
        err() << "Give at least one command to send.\n";
        return Usage;
    }
    options.port = quint16(port);
    bool waitOk = false;
    options.waitMs = parser.value(waitOpt).toInt(&waitOk);
    // The wait may be from 1 ms up to 600000 ms, which is ten minutes.
    if (!waitOk || options.waitMs < 1 || options.waitMs > 600000) {
        err() << "The wait must be a number of milliseconds from 1 to 600000.\n";
        return Usage;
    }

    // Password sources in order: the file, then SENTREL_PASSWORD, then a prompt. A file that
    // cannot be read is a usage error and does not fall back to the others.
    if (parser.isSet(fileOpt)) {
        QString why;
        const auto password = CliPassword::fromFile(parser.value(fileOpt), &why);
        if (!password) {
            err() << "Cannot read the password file " << parser.value(fileOpt) << ": " << why
                  << ".\n";
            return Usage;
        }
        options.password = *password;
    } else if (qEnvironmentVariableIsSet("SENTREL_PASSWORD")) {
        options.password = qEnvironmentVariable("SENTREL_PASSWORD");
    } else {
        const auto password = CliPassword::prompt(QStringLiteral("Console password: "));
        if (!password) {
            err() << "No password: give --password-file or set SENTREL_PASSWORD.\n";
            return Usage;
        }
        options.password = *password;
    }
    // Blocks until the coroutine finishes and returns its exit status.
    return QCoro::waitFor(run(options));
}
