/*
 * Turns the simulator's command line into a SimOptions, and offers printable() for echoing text to
 * a terminal. parseSimOptions registers every option with a QCommandLineParser, then reads them
 * one after another. Ports and numbers start from whatever the caller's SimOptions and its config
 * already hold, so an option left out keeps that value. The on/off switches and most fault
 * settings are written on every call. The first unusable value stops parsing with a message in
 * error and a false result, and options may be left partly filled.
 */
#include "simoptions.h"

#include <QCommandLineParser>
#include <QFile>

namespace {

struct Flag {
    const char *name;
    const char *help;
};

// Range-checks one numeric option. When the option is absent it returns true and leaves out
// untouched, which is how callers keep their defaults. Bounds are inclusive, and anything
// toLongLong cannot read whole fails. With min 0 and max 64, "--players 70" and "--players 8x"
// both give false, with a message naming 0 and 64 and echoing the given text.
bool readNumber(const QCommandLineParser &p, const QString &name, qint64 min, qint64 max,
                qint64 &out, QString &error) {
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const qint64 v = p.value(name).toLongLong(&ok);
    if (!ok || v < min || v > max) {
        error = QStringLiteral("--%1 takes a number from %2 to %3, not \"%4\"")
                    .arg(name)
                    .arg(min)
                    .arg(max)
                    .arg(p.value(name));
        return false;
    }
    out = v;
    return true;
}

} // namespace

// Escapes C0 controls, DEL and the C1 range 0x80 to 0x9f as a backslash, an x and two lower-case
// hex digits, and copies everything else. A tab becomes \x09 and U+009B becomes \x9b. Every
// escaped code is below 0x100, so two digits always suffice.
QString printable(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool parseSimOptions(const QStringList &arguments, SimOptions &options, QString &error) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A practice Battlefield 1942 server: a simulated game that answers the remote console "
        "(TCP) and the status query (UDP) as a real server does, for rehearsing kicks, bans, "
        "map changes and settings, and for tests."));
    p.addHelpOption();
    // value() registers an option that takes an argument; flag() below registers a bare switch,
    // which the code later reads only through isSet.
    const auto value = [&p](const char *name, const char *help, const char *valueName) {
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                       QString::fromLatin1(valueName)));
    };
    const auto flag = [&p](const char *name, const char *help) {
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help)));
    };
    value("bind", "Address to listen on (default 127.0.0.1).", "ADDRESS");
    value("console-port", "Remote console port, TCP (default 4711; 0 any free port).", "PORT");
    value("query-port", "Status query port, UDP (default 23000; 0 any free port).", "PORT");
    value("user", "Console user name (default admin).", "U");
    value("password", "Console password (default admin).", "P");
    value("password-file", "File whose first line is the console password.", "FILE");
    value("name", "Server name.", "TEXT");
    value("map", "Map to start on (default the first of the rotation).", "MAP");
    value("players", "Players at start, 0 to 64 (default 8).", "N");
    value("max-players", "Player slots, 1 to 64 (default 32).", "M");
    value("seed", "Seed of the simulation; the same seed plays the same game.", "S");
    flag("static", "Freeze players, scores, pings and the round timer.");
    value("tick", "Real milliseconds per simulated second (default 1000).", "MS");
    flag("legacy-query", "Answer status queries in the older layout.");
    flag("awkward-names", "Give players names with blanks at the ends, accents and quotes.");
    flag("hashes", "End game.listplayers lines with a key hash.");
    flag("keep-connections", "Keep console connections open across map changes.");
    flag("refuse-login", "Fault: refuse every log-in.");
    flag("no-key", "Fault: never send the session key.");
    flag("silent", "Fault: answer nothing (console commands and status queries).");
    flag("silent-console", "Fault: never answer console commands.");
    flag("silent-query", "Fault: never answer status queries.");
    value("delay", "Fault: hold every reply this many milliseconds.", "MS");
    flag("fragment", "Fault: send console bytes one at a time.");
    flag("drop-mid-reply", "Fault: close the connection half-way through each reply.");
    value("lose-reply-to", "Fault: carry out each command beginning with PREFIX, never answer it.",
          "PREFIX");
    value("cut-reply-to",
          "Fault: carry out each command beginning with PREFIX, then close the connection "
          "half-way through its reply.",
          "PREFIX");
    value("close-before",
          "Fault: close the connection when a command beginning with PREFIX arrives, without "
          "carrying it out.",
          "PREFIX");
    flag("garbage", "Fault: send random bytes instead of replies (console and query).");
    flag("garbage-console", "Fault: send random bytes instead of console replies.");
    flag("garbage-query", "Fault: send random bytes instead of query replies.");
    flag("duplicate", "Fault: send every query datagram twice.");
    flag("reorder", "Fault: send the datagrams of a query reply last first.");
    value("drop-datagram", "Fault: never send the query datagram with this part number.", "N");
    flag("omit-final", "Fault: leave out the final key of query replies.");

    // Unknown options, and a value-taking option given without its value, fail here with the
    // parser's own message.
    if (!p.parse(arguments)) {
        error = p.errorText();
        return false;
    }
    // Help wins over every other problem: the remaining arguments are not checked, and success is
    // reported with the help text left for the caller.
    if (p.isSet(QStringLiteral("help"))) {
        options.help = true;
        options.helpText = p.helpText();
        return true;
    }
    if (!p.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first());
        return false;
    }

    SimConfig &c = options.config;
    const auto text = [&p](const char *name) { return p.value(QString::fromLatin1(name)); };
    const auto isSet = [&p](const char *name) { return p.isSet(QString::fromLatin1(name)); };

    // QHostAddress parses only literal addresses, so a host name gives a null address and is
    // refused, not resolved.
    if (isSet("bind")) {
        options.bind = QHostAddress(text("bind"));
        if (options.bind.isNull()) {
            error = QStringLiteral("--bind takes an IP address, not \"%1\"").arg(text("bind"));
            return false;
        }
    }
    // Port defaults come from the fields of options themselves. The value 0 is accepted and, per
    // the help text, asks for any free port.
    qint64 n = options.consolePort;
    if (!readNumber(p, QStringLiteral("console-port"), 0, 65535, n, error))
        return false;
    options.consolePort = quint16(n);
    n = options.queryPort;
    if (!readNumber(p, QStringLiteral("query-port"), 0, 65535, n, error))
        return false;
    options.queryPort = quint16(n);
    if (isSet("user"))
        c.user = text("user");
    // Giving both sources is refused, so neither can silently override the other.
    if (isSet("password") && isSet("password-file")) {
        error = QStringLiteral("give --password or --password-file, not both");
        return false;
    }
    if (isSet("password"))
        c.password = text("password");
    if (isSet("password-file")) {
        QFile file(text("password-file"));
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read the password file %1: %2")
                        .arg(file.fileName(), file.errorString());
            return false;
        }
        // Only the first line counts, and it is read with a bounded length. Trailing CR and LF are
        // stripped one at a time, so a file with CRLF endings yields the bare password, while
        // other blanks stay part of it. An empty file gives an empty password.
        QByteArray line = file.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        c.password = QString::fromUtf8(line);
    }
    if (isSet("name")) {
        c.serverName = text("name");
        // A name of blanks only is refused, but an accepted name is stored as typed, with any
        // blanks at the ends.
        if (c.serverName.trimmed().isEmpty()) {
            error = QStringLiteral("--name must not be empty");
            return false;
        }
    }
    n = c.players;
    if (!readNumber(p, QStringLiteral("players"), 0, 64, n, error))
        return false;
    c.players = int(n);
    n = c.maxPlayers;
    if (!readNumber(p, QStringLiteral("max-players"), 1, 64, n, error))
        return false;
    c.maxPlayers = int(n);
    // Checked only after both values are final. With the default of 32 slots, --players 40 alone
    // fails, while --players 40 --max-players 48 passes.
    if (c.players > c.maxPlayers) {
        error = QStringLiteral("--players (%1) is more than --max-players (%2)")
                    .arg(c.players)
                    .arg(c.maxPlayers);
        return false;
    }
    if (isSet("seed")) {
        bool ok = false;
        // Any unsigned 64-bit value is taken; a minus sign or other non-digits fail.
        c.seed = text("seed").toULongLong(&ok);
        if (!ok) {
            error = QStringLiteral("--seed takes a whole number, not \"%1\"").arg(text("seed"));
            return false;
        }
    }
    // The tick may run from 1 ms up to 3600000 ms, which is one hour of real time per simulated
    // second.
    n = c.tickMs;
    if (!readNumber(p, QStringLiteral("tick"), 1, 3600000, n, error))
        return false;
    c.tickMs = int(n);
    c.isStatic = isSet("static");
    c.legacyQuery = isSet("legacy-query");
    c.awkwardNames = isSet("awkward-names");
    c.listHashes = isSet("hashes");
    // Connections are dropped on a map change unless --keep-connections is given.
    c.dropConsoleOnMapChange = !isSet("keep-connections");
    // The match ignores case but nothing else. startMap is reset to -1 first so that a failed
    // search can be detected, and when two rotation entries differ only in case the later one
    // wins. The error lists the whole rotation.
    if (isSet("map")) {
        c.startMap = -1;
        for (int i = 0; i < c.maps.size(); ++i) {
            if (c.maps[i].name.compare(text("map"), Qt::CaseInsensitive) == 0)
                c.startMap = i;
        }
        if (c.startMap < 0) {
            QStringList names;
            for (const SimMap &m : c.maps)
                names << m.name;
            error = QStringLiteral("unknown map \"%1\"; the rotation has %2")
                        .arg(text("map"), names.join(QStringLiteral(", ")));
            return false;
        }
    }

    SimFaults &f = c.faults;
    f.refuseLogin = isSet("refuse-login");
    f.noKey = isSet("no-key");
    // --silent sets both silent faults; each specific switch sets its own.
    f.silentConsole = isSet("silent") || isSet("silent-console");
    f.silentQuery = isSet("silent") || isSet("silent-query");
    // Unlike the values above, the delay does not start from the config: it is 0 whenever --delay
    // is absent.
    n = 0;
    if (!readNumber(p, QStringLiteral("delay"), 0, 600000, n, error))
        return false;
    f.replyDelayMs = int(n);
    f.fragment = isSet("fragment");
    f.dropMidReply = isSet("drop-mid-reply");
    // The three reply-loss options share one pair of fields, so this table lets a single loop keep
    // to at most one of them. The second one found meets a replyLoss that is no longer None and
    // fails.
    const struct {
        const char *name;
        SimReplyLoss loss;
    } losses[] = {{"lose-reply-to", SimReplyLoss::Silent},
                  {"cut-reply-to", SimReplyLoss::Cut},
                  {"close-before", SimReplyLoss::CloseFirst}};
    for (const auto &l : losses) {
        if (!isSet(l.name))
            continue;
        if (f.replyLoss != SimReplyLoss::None) {
            error =
                QStringLiteral("give one of --lose-reply-to, --cut-reply-to and --close-before");
            return false;
        }
        f.replyLoss = l.loss;
        // The prefix is trimmed, so a value made only of blanks is refused just below.
        f.replyLossTo = text(l.name).trimmed();
        if (f.replyLossTo.isEmpty()) {
            error =
                QStringLiteral("--%1 takes the beginning of a command, such as admin.kickplayer")
                    .arg(QString::fromLatin1(l.name));
            return false;
        }
    }
    f.garbageConsole = isSet("garbage") || isSet("garbage-console");
    f.garbageQuery = isSet("garbage") || isSet("garbage-query");
    f.duplicateDatagrams = isSet("duplicate");
    f.reorderDatagrams = isSet("reorder");
    // n is reset so that a missing --drop-datagram leaves 0, a value the option itself cannot take
    // because its range starts at 1.
    n = 0;
    if (!readNumber(p, QStringLiteral("drop-datagram"), 1, 1000, n, error))
        return false;
    f.dropDatagram = int(n);
    f.omitFinal = isSet("omit-final");
    return true;
}
