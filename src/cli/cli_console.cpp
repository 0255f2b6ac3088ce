#include "cli_console.h"

#include "cli/password.h"
#include "console/bfcp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <QCoro/QCoroTask>

namespace {

enum Exit { Ok = 0, Usage = 1, NoConnection = 2, Refused = 3, NoReply = 4 };

QTextStream &err() {
    static QTextStream stream(stderr);
    return stream;
}

void printReply(QTextStream &out, QString reply) {
    if (reply.endsWith(QChar(0)))
        reply.chop(1);
    reply.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out << reply << '\n';
    out.flush();
}

struct Options {
    int waitMs = 2000;
    QString host;
    quint16 port = 4711;
    QString user;
    QString password;
    bool batch = false;
    QStringList commands;
};

QCoro::Task<int> run(Options options) {
    BFCP session;
    session.setWaitLimit(std::chrono::milliseconds(options.waitMs));
    session.setHostname(options.host);
    session.setPort(options.port);
    const bool connected = co_await session.Connect();
    if (!connected) {
        err() << "Could not connect to " << options.host << ':' << options.port
              << " or the server sent no session key.\n";
        co_return NoConnection;
    }
    const bool accepted = co_await session.Login(options.user, options.password);
    if (!accepted) {
        err() << "The server refused the log-in as " << options.user << ".\n";
        session.Disconnect();
        co_return Refused;
    }
    QTextStream out(stdout);
    int status = Ok;
    if (options.batch) {
        const QStringList replies = co_await session.SendCommandEx(options.commands);
        if (replies.isEmpty()) {
            err() << "No reply arrived for the batch of commands.\n";
            status = NoReply;
        }
        for (const QString &reply : replies)
            printReply(out, reply);
    } else {
        for (const QString &command : options.commands) {
            const QString reply = co_await session.SendCommand2(command);
            if (reply.isEmpty()) {
                err() << "No reply arrived for \"" << command << "\".\n";
                status = NoReply;
                break;
            }
            printReply(out, reply);
        }
    }
    session.Disconnect();
    co_return status;
}

} // namespace

int runConsoleCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends commands to a game server's remote console and prints each reply.\n"
                       "The password comes from --password-file, the environment variable "
                       "SENTREL_PASSWORD, or a prompt."));
    parser.addHelpOption();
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
    const QCommandLineOption waitOpt(
        QStringLiteral("wait"),
        QStringLiteral("Milliseconds to wait for the server without progress (default 2000)."),
        QStringLiteral("MS"), QStringLiteral("2000"));
    parser.addOptions({hostOpt, portOpt, userOpt, fileOpt, batchOpt, waitOpt});
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("Console commands, each one argument."),
                                 QStringLiteral("COMMAND..."));

    QStringList args = arguments;
    // arguments[0] is the program, arguments[1] the word "console".
    args.removeAt(1);
    if (!parser.parse(args)) {
        err() << parser.errorText() << ".\n";
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText().replace(
            QLatin1String("[options] COMMAND..."), QLatin1String("console [options] COMMAND..."));
        return Ok;
    }

    Options options;
    options.host = parser.value(hostOpt);
    options.user = parser.value(userOpt);
    options.batch = parser.isSet(batchOpt);
    options.commands = parser.positionalArguments();
    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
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
    if (!waitOk || options.waitMs < 1 || options.waitMs > 600000) {
        err() << "The wait must be a number of milliseconds from 1 to 600000.\n";
        return Usage;
    }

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
    return QCoro::waitFor(run(options));
}
