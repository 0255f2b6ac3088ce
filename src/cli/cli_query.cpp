#include "cli_query.h"
#include "subcommand.h"

#include "cli/cliclock.h"
#include "status/statusquery.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

enum Exit { Ok = 0, Usage = 1, NoReply = 2, SomeReplied = 3 };

constexpr int kReplyLimitMs = 3000;
// A list longer than this is a mistake (a wrong file), not a set of servers to watch.
constexpr int kMaxServers = 1024;

// Names and server names are the players' and admins' own text: a control character
// could move the cursor or recolour a terminal, so it is shown as '?'.
QString printable(QString text) {
    for (QChar &c : text) {
        if (!c.isPrint() && c != QLatin1Char(' '))
            c = QLatin1Char('?');
    }
    return text;
}

void appendNumber(QByteArray &out, int value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr - digits);
}

// The lines are gathered in UTF-8 and written at once: a text stream's formatting of
// each number cost more than the query itself for sixteen full servers.
void printSnapshot(QByteArray &out, const StatusSnapshot &snapshot) {
    const ServerStatus &s = snapshot.status;
    out.reserve(out.size() + 64 + snapshot.roster.size() * 48);
    out += "Server: " + printable(s.HostName).toUtf8() + "\nMap: " + printable(s.MapName).toUtf8() +
           "\nPlayers: ";
    appendNumber(out, s.NumPlayers);
    out += '/';
    appendNumber(out, s.MaxPlayers);
    out += '\n';
    // One line per player, tab-separated, so that names with blanks stay one field.
    for (const PlayerRecord &p : snapshot.roster) {
        out += printable(p.Name).toUtf8();
        for (const int value : {p.Score, p.Kills, p.Deaths, p.Ping}) {
            out += '\t';
            appendNumber(out, value);
        }
        out += p.Team == 1 ? "\tAxis\n" : "\tAllied\n";
    }
}

void write(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

struct Target {
    QString host;
    quint16 port = 0;
};

std::optional<quint16> parsePort(const QString &text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// host, host:port, an IPv6 address as it is, or [IPv6]:port.
std::optional<Target> parseTarget(const QString &text, quint16 defaultPort) {
    QString host = text;
    std::optional<QString> port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            port = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        host = text.left(colon);
        port = text.mid(colon + 1);
    }
    if (host.isEmpty())
        return std::nullopt;
    Target target{host, defaultPort};
    if (port) {
        const std::optional<quint16> p = parsePort(*port);
        if (!p)
            return std::nullopt;
        target.port = *p;
    }
    return target;
}

// One server's query: the name looked up without blocking the others, then the status
// cycle, until a complete reply, a reply it cannot use, or the wait runs out.
class HostQuery : public QObject {
    Q_OBJECT
public:
    HostQuery(const Target &target, int waitMs, CliClock *clock)
        : m_target(target), m_waitMs(waitMs), m_clock(clock) {}

    void start() {
        const QHostAddress literal(m_target.host);
        if (!literal.isNull()) {
            query(literal);
            return;
        }
        QHostInfo::lookupHost(m_target.host, this, [this](const QHostInfo &info) {
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                m_error = QStringLiteral("The host name %1 is not known.").arg(m_target.host);
                finish(NoReply);
                return;
            }
            query(info.addresses().first());
        });
    }

    const Target &target() const { return m_target; }
    bool isDone() const { return m_done; }
    int status() const { return m_status; }
    const QString &error() const { return m_error; }
    const StatusSnapshot &snapshot() const { return m_snapshot; }

signals:
    void done();

private:
    void query(const QHostAddress &address) {
        m_query = std::make_unique<StatusQuery>(m_clock);
        m_query->setServerAddress(address.toString());
        m_query->setQueryPort(m_target.port);
        // A script wants the answer, not the window's settle time.
        m_query->setSettleMs(0);
        m_query->setReplyLimitMs(m_waitMs);
        connect(m_query.get(), &StatusQuery::rosterReady, this,
                [this](const StatusSnapshot &snapshot) {
                    // An older server's reply is shown as far as it has come; wait for all
                    // of it.
                    if (!snapshot.complete)
                        return;
                    m_snapshot = snapshot;
                    finish(Ok);
                });
        connect(m_query.get(), &StatusQuery::cycleAbandoned, this, [this] { giveUp(false); });
        m_began = m_clock->tickMs();
        QTimer::singleShot(m_waitMs, Qt::PreciseTimer, this, [this] { giveUp(true); });
        m_query->SendStatusQuery(StatusQuery::kInfoRequest);
    }

    void giveUp(bool deadline) {
        if (m_done)
            return;
        // The query gives up early on a reply it cannot use: name the time it really
        // took, which the deadline bounds.
        const qint64 waited =
            deadline ? m_waitMs : std::min<qint64>(m_clock->tickMs() - m_began, m_waitMs);
        m_error = QStringLiteral("No complete reply from %1 port %2 within %3 ms.")
                      .arg(m_target.host)
                      .arg(m_target.port)
                      .arg(waited);
        finish(NoReply);
    }

    void finish(int status) {
        if (m_done)
            return;
        m_done = true;
        m_status = status;
        if (m_query)
            m_query->close();
        emit done();
    }

    Target m_target;
    int m_waitMs;
    CliClock *m_clock;
    std::unique_ptr<StatusQuery> m_query;
    qint64 m_began = 0;
    bool m_done = false;
    int m_status = NoReply;
    QString m_error;
    StatusSnapshot m_snapshot;
};

// One server: its reply on standard output, a failure on standard error.
void printSingle(const HostQuery &q) {
    if (q.status() == Ok) {
        QByteArray out;
        printSnapshot(out, q.snapshot());
        write(out);
    } else {
        QTextStream(stderr) << q.error() << '\n';
    }
}

// Several servers: one block each on standard output, separated by an empty line, that
// names the server and holds either its reply or why there is none.
void printBlock(const HostQuery &q, bool first) {
    QByteArray out;
    if (!first)
        out += '\n';
    const QString &host = q.target().host;
    out +=
        "Host: " + (host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : host.toUtf8()) +
        ':';
    appendNumber(out, q.target().port);
    out += '\n';
    if (q.status() == Ok)
        printSnapshot(out, q.snapshot());
    else
        out += "Error: " + q.error().toUtf8() + '\n';
    write(out);
}

// The lines of a list file: one server each; blank lines and lines starting with '#'
// are skipped.
std::optional<QStringList> readList(const QString &path, QString *error) {
    QFile file(path);
    const QIODevice::OpenMode mode = QIODevice::ReadOnly | QIODevice::Text;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, mode) : file.open(mode);
    if (!opened) {
        *error = QStringLiteral("The list %1 cannot be read: %2.").arg(path, file.errorString());
        return std::nullopt;
    }
    QStringList entries;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        entries << line;
        if (entries.size() > kMaxServers)
            break;
    }
    return entries;
}

const char *const kDescription =
    "Asks game servers' status queries for their info and players and prints the server "
    "name, the map, the player counts and one line per player: name, score, kills, "
    "deaths, ping and team, separated by tabs.\n"
    "A server is HOST, HOST:PORT or [IPv6]:PORT; without a port, --port is asked. Several "
    "servers (on the command line, from --list, or both) are asked at once and printed in "
    "the order given, one block each, separated by an empty line: \"Host: HOST:PORT\", then "
    "the reply or a line \"Error: ...\".\n"
    "Exit status with one server: 0 a complete reply arrived; 1 usage error; 2 the host "
    "name is not known, or no complete reply arrived within the wait.\n"
    "With several servers: 0 every server gave a complete reply; 1 usage error; 2 none did; "
    "3 some did and some did not.";

} // namespace

int runQueryCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOpt(
        QStringLiteral("port"),
        QStringLiteral("Status query port of servers named without one (default 23000)."),
        QStringLiteral("PORT"), QStringLiteral("23000"));
    const QCommandLineOption waitOpt(
        QStringLiteral("wait"),
        QStringLiteral("Milliseconds to wait for a complete reply (default 3000)."),
        QStringLiteral("MS"), QString::number(kReplyLimitMs));
    const QCommandLineOption listOpt(
        QStringLiteral("list"),
        QStringLiteral("A file naming servers, one a line (- for standard input); blank "
                       "lines and lines starting with # are skipped."),
        QStringLiteral("FILE"));
    parser.addOptions({portOpt, waitOpt, listOpt});
    parser.addPositionalArgument(QStringLiteral("HOST"),
                                 QStringLiteral("Server address, with :PORT when it has its own "
                                                "query port; several may be given."));

    switch (Cli::parseSubcommand(parser, arguments, QStringLiteral("[options] HOST"),
                                 QStringLiteral("query [options] HOST..."))) {
    case Cli::Parsed::Usage:
        return Usage;
    case Cli::Parsed::Answered:
        return Ok;
    case Cli::Parsed::Run:
        break;
    }
    QTextStream err(stderr);
    const std::optional<quint16> port = parsePort(parser.value(portOpt));
    if (!port) {
        err << "The port must be a number from 1 to 65535.\n";
        return Usage;
    }
    bool waitOk = false;
    const int waitMs = parser.value(waitOpt).toInt(&waitOk);
    if (!waitOk || waitMs < 1 || waitMs > 600000) {
        err << "The wait must be a number of milliseconds from 1 to 600000.\n";
        return Usage;
    }
    QStringList named = parser.positionalArguments();
    for (const QString &path : parser.values(listOpt)) {
        QString error;
        const std::optional<QStringList> listed = readList(path, &error);
        if (!listed) {
            err << error << '\n';
            return Usage;
        }
        named += *listed;
    }
    if (named.isEmpty()) {
        err << "Give a server address.\n";
        return Usage;
    }
    if (named.size() > kMaxServers) {
        err << "Give at most " << kMaxServers << " servers.\n";
        return Usage;
    }
    std::vector<Target> targets;
    for (const QString &text : named) {
        const std::optional<Target> target = parseTarget(text, *port);
        if (!target) {
            err << "\"" << printable(text)
                << "\" is no server address; give HOST, HOST:PORT "
                   "or [IPv6]:PORT.\n";
            return Usage;
        }
        targets.push_back(*target);
    }

    CliClock clock;
    std::vector<std::unique_ptr<HostQuery>> queries;
    for (const Target &target : targets)
        queries.push_back(std::make_unique<HostQuery>(target, waitMs, &clock));
    const bool single = queries.size() == 1;
    QEventLoop loop;
    size_t printed = 0;
    // Blocks go out in the order given, each as soon as it and those before it are done.
    const auto printReady = [&] {
        while (printed < queries.size() && queries[printed]->isDone()) {
            if (single)
                printSingle(*queries[printed]);
            else
                printBlock(*queries[printed], printed == 0);
            ++printed;
        }
        if (printed == queries.size())
            loop.quit();
    };
    for (const auto &q : queries)
        QObject::connect(q.get(), &HostQuery::done, &loop, printReady, Qt::QueuedConnection);
    for (const auto &q : queries)
        q->start();
    if (printed < queries.size())
        loop.exec();
    clock.stop();

    const auto replied = std::count_if(queries.begin(), queries.end(),
                                       [](const auto &q) { return q->status() == Ok; });
    if (replied == qsizetype(queries.size()))
        return Ok;
    return replied == 0 || single ? NoReply : SomeReplied;
}

#include "cli_query.moc"
