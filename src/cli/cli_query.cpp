#include "cli_query.h"

#include "cli/cliclock.h"
#include "status/statusquery.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

enum Exit { Ok = 0, Usage = 1, NoReply = 2 };

constexpr int kReplyLimitMs = 3000;

// Names and server names are the players' and admins' own text: a control character
// could move the cursor or recolour a terminal, so it is shown as '?'.
QString printable(QString text) {
    for (QChar &c : text) {
        if (!c.isPrint() && c != QLatin1Char(' '))
            c = QLatin1Char('?');
    }
    return text;
}

void printSnapshot(QTextStream &out, const StatusSnapshot &snapshot) {
    const ServerStatus &s = snapshot.status;
    out << "Server: " << printable(s.HostName) << '\n'
        << "Map: " << printable(s.MapName) << '\n'
        << "Players: " << s.NumPlayers << '/' << s.MaxPlayers << '\n';
    // One line per player, tab-separated, so that names with blanks stay one field.
    for (const PlayerRecord &p : snapshot.roster) {
        out << printable(p.Name) << '\t' << p.Score << '\t' << p.Kills << '\t' << p.Deaths << '\t'
            << p.Ping << '\t' << (p.Team == 1 ? "Axis" : "Allied") << '\n';
    }
    out.flush();
}

} // namespace

int runQueryCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Asks a game server's status query for its info and players and prints the server "
        "name, the map, the player counts and one line per player: name, score, kills, "
        "deaths, ping and team, separated by tabs.\n"
        "Exit status: 0 a complete reply arrived; 1 usage error; 2 the host name is not known, "
        "or no complete reply arrived within the wait."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("Status query port (default 23000)."),
                                     QStringLiteral("PORT"), QStringLiteral("23000"));
    const QCommandLineOption waitOpt(
        QStringLiteral("wait"),
        QStringLiteral("Milliseconds to wait for a complete reply (default 3000)."),
        QStringLiteral("MS"), QString::number(kReplyLimitMs));
    parser.addOptions({portOpt, waitOpt});
    parser.addPositionalArgument(QStringLiteral("HOST"), QStringLiteral("Server address."));

    QStringList args = arguments;
    // arguments[0] is the program, arguments[1] the word "query".
    args.removeAt(1);
    QTextStream err(stderr);
    if (!parser.parse(args)) {
        err << parser.errorText() << ".\n";
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText().replace(QLatin1String("[options] HOST"),
                                                         QLatin1String("query [options] HOST"));
        return Ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return Ok;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || positional.first().isEmpty()) {
        err << "Give exactly one server address.\n";
        return Usage;
    }
    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535) {
        err << "The port must be a number from 1 to 65535.\n";
        return Usage;
    }
    bool waitOk = false;
    const int waitMs = parser.value(waitOpt).toInt(&waitOk);
    if (!waitOk || waitMs < 1 || waitMs > 600000) {
        err << "The wait must be a number of milliseconds from 1 to 600000.\n";
        return Usage;
    }

    // A name that does not resolve is said at once, not after the wait for a reply.
    const QHostInfo host = QHostInfo::fromName(positional.first());
    if (host.error() != QHostInfo::NoError || host.addresses().isEmpty()) {
        err << "The host name " << positional.first() << " is not known.\n";
        return NoReply;
    }

    CliClock clock;
    StatusQuery query(&clock);
    query.setServerAddress(host.addresses().first().toString());
    query.setQueryPort(quint16(port));
    // A script wants the answer, not the window's settle time.
    query.setSettleMs(0);
    query.setReplyLimitMs(waitMs);

    QEventLoop loop;
    int status = NoReply;
    QObject::connect(&query, &StatusQuery::rosterReady, &loop, [&](const StatusSnapshot &snapshot) {
        // An older server's reply is shown as far as it has come; wait for all of it.
        if (!snapshot.complete)
            return;
        QTextStream out(stdout);
        printSnapshot(out, snapshot);
        status = Ok;
        loop.quit();
    });
    QObject::connect(&query, &StatusQuery::cycleAbandoned, &loop, &QEventLoop::quit);
    const qint64 began = clock.tickMs();
    bool deadline = false;
    QTimer::singleShot(waitMs, Qt::PreciseTimer, &loop, [&] {
        deadline = true;
        loop.quit();
    });
    query.SendStatusQuery(StatusQuery::kInfoRequest);
    loop.exec();
    // The time waited is read before the clock is stopped, which moves it past any wait.
    const qint64 waited = deadline ? waitMs : std::min<qint64>(clock.tickMs() - began, waitMs);
    query.close();
    clock.stop();
    if (status != Ok) {
        // The query gives up early on a reply it cannot use: name the time it really took,
        // which the deadline bounds.
        err << "No complete reply from " << positional.first() << " port " << port << " within "
            << waited << " ms.\n";
    }
    return status;
}
