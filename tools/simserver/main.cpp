// sentrel-simserver: the practice server as a program. Prints one line per console
// command, log-in and chat message; Ctrl-C stops it.
#include "simoptions.h"
#include "simserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTime>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Signal pipe: the handler writes one byte to slot 1 and the event loop watches slot 0; both stay
// -1 unless socketpair below succeeds.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it does nothing but one write(); the real shutdown happens in the
// notifier's slot on the event loop.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

QTextStream &out() {
    static QTextStream stream(stdout);
    return stream;
}

// Each event line starts with the wall-clock time and is flushed at once, so it shows up
// immediately even when stdout is a pipe.
void line(const QString &text) {
    out() << QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) << ' ' << text << '\n';
    out().flush();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sentrel-simserver"));
    QTextStream err(stderr);

    SimOptions options;
    QString error;
    // Exit codes: 1 for bad arguments, 2 when the server cannot start, 0 after --help.
    if (!parseSimOptions(QCoreApplication::arguments(), options, error)) {
        err << "sentrel-simserver: " << error << "\nTry 'sentrel-simserver --help'.\n";
        return 1;
    }
    if (options.help) {
        out() << options.helpText;
        return 0;
    }

    SimServer sim(options.config);
    if (!sim.start(options.bind, options.consolePort, options.queryPort)) {
        err << "sentrel-simserver: " << sim.errorString() << '\n';
        return 2;
    }

    QObject::connect(
        &sim, &SimServer::loginAttempt,
        [](const QString &peer, const QString &user, bool accepted) {
            line(QStringLiteral("%1 log-in as \"%2\": %3")
                     .arg(peer, printable(user),
                          accepted ? QStringLiteral("accepted") : QStringLiteral("refused")));
        });
    QObject::connect(&sim, &SimServer::commandReceived,
                     [](const QString &peer, const QString &command) {
                         line(QStringLiteral("%1 > %2").arg(peer, printable(command)));
                     });
    QObject::connect(
        &sim, &SimServer::commandDropped, [](const QString &peer, const QString &command) {
            line(QStringLiteral("%1 closed, not carried out: %2").arg(peer, printable(command)));
        });
    QObject::connect(&sim, &SimServer::chatMessage, [](const QString &text) {
        line(QStringLiteral("chat: %1").arg(printable(text)));
    });
    QObject::connect(&sim, &SimServer::mapLoaded,
                     [](const QString &map) { line(QStringLiteral("map: %1").arg(map)); });

    // One address serves both lines, as start() was given a single bind address for the console
    // and the query port.
    const QString host = sim.address().toString();
    out() << "Practice server \"" << printable(sim.game().hostName())
          << "\" is up. Ctrl-C stops it.\n"
          << "  console (TCP)       " << host << ':' << sim.consolePort() << "  user "
          << printable(options.config.user) << '\n'
          << "  status query (UDP)  " << host << ':' << sim.queryPort() << '\n'
          << "  map " << sim.game().currentMap().name << ", " << sim.game().players().size()
          << " of " << sim.game().maxPlayers() << " players"
          << (options.config.isStatic ? ", static" : "")
          << (options.config.legacyQuery ? ", older query layout" : "") << '\n';
    // Printed only when the bind address is not loopback.
    if (!options.bind.isLoopback())
        out() << "  Note: listening on " << host
              << ", which other machines may reach; the practice server is not hardened for "
                 "open networks.\n";
    out().flush();

    // The SIGINT and SIGTERM handlers are installed only when the socket pair exists; otherwise
    // those signals keep their default action, and the program ends without the "stopping" line or
    // sim.stop().
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        // Reading the byte empties the pipe so the notifier does not fire again; the server is
        // stopped before the event loop is left.
        QObject::connect(notifier, &QSocketNotifier::activated, [&sim] {
            char byte;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
            line(QStringLiteral("stopping"));
            sim.stop();
            QCoreApplication::quit();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    return app.exec();
}
