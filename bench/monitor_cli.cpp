// sentrel-cli query against quakestat -gps, both as whole processes asking the same
// practice servers (64 players each, loopback) for their players, run in turn so that the
// machine's load falls on both alike: one server, and sixteen at once (each on a thread
// of its own and a port of its own). Also the cost of starting a process at all
// (/bin/true), of a Qt program with sentrel-cli's libraries that only starts
// (bench_cli_minimal), and of starting sentrel-cli without a query (--help).
//
//   bench_monitor_cli [runs]                (default 200)
//   bench_monitor_cli --profile [FOLDER]    (needs valgrind; keeps the profiles in FOLDER)
//
// Prints each command's wall time (median, and first decile: the quickest tenth of the
// runs), processor time (the child's own; the servers answer on this process's threads)
// and page faults, and the ratios for the queries; processor time is the one that holds
// still on a busy machine. quakestat waits 5 ms between the requests it
// sends unless -sendinterval says otherwise; it is run both as it comes and with
// -sendinterval 0. With --profile, the queries of sixteen servers run once each under
// callgrind: the instructions of each, their ratio, and where sentrel-cli's go.
#include "benchtools.h"
#include "practicethread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.42"));

QStringList qstrings(const std::vector<std::string> &argv) {
    QStringList list;
    for (const std::string &a : argv)
        list << QString::fromStdString(a);
    return list;
}

int profile(const std::vector<std::string> &cliCommand,
            const std::vector<std::string> &qstatCommand, const QString &keep) {
    if (!Bench::haveCallgrind()) {
        std::fprintf(stderr, "valgrind is not installed (Debian package valgrind)\n");
        return 77;
    }
    QTemporaryDir temporary;
    const QDir folder(keep.isEmpty() ? temporary.path() : keep);
    const QString cliOut = folder.filePath(QStringLiteral("sentrel-cli"));
    const QString qstatOut = folder.filePath(QStringLiteral("quakestat"));
    const QString minimalOut = folder.filePath(QStringLiteral("minimal"));
    for (const QString &out : {cliOut, qstatOut, minimalOut})
        QDir().mkpath(out);
    const auto cliDumps = Bench::runCallgrind(qstrings(cliCommand), cliOut);
    const auto qstatDumps = Bench::runCallgrind(qstrings(qstatCommand), qstatOut);
    const auto minimalDumps =
        Bench::runCallgrind({QString::fromLatin1(SENTREL_CLI_MINIMAL)}, minimalOut);
    if (cliDumps.empty() || qstatDumps.empty() || minimalDumps.empty())
        return 1;
    if (!keep.isEmpty())
        std::printf("profiles: %s, %s\n", qPrintable(cliDumps.front().path),
                    qPrintable(qstatDumps.front().path));
    const qint64 cliTotal = cliDumps.front().instructions;
    const qint64 qstatTotal = qstatDumps.front().instructions;
    std::printf("instructions of a query of 16 servers, under callgrind, millions:\n"
                "  sentrel-cli query %s, quakestat %s, ratio %.2f (target <= 1.2)\n"
                "  a Qt program with sentrel-cli's libraries that only starts: %s\n\n",
                qPrintable(Bench::millions(cliTotal)), qPrintable(Bench::millions(qstatTotal)),
                double(cliTotal) / double(qstatTotal),
                qPrintable(Bench::millions(minimalDumps.front().instructions)));

    const Bench::Profile cli = Bench::functionCosts(cliDumps.front().path, Bench::Cost::Inclusive);
    const Bench::Profile cliSelf = Bench::functionCosts(cliDumps.front().path, Bench::Cost::Self);
    const Bench::Profile qstat =
        Bench::functionCosts(qstatDumps.front().path, Bench::Cost::Inclusive);
    const Bench::Profile minimal =
        Bench::functionCosts(minimalDumps.front().path, Bench::Cost::Inclusive);
    std::printf("stages, inclusive (each with all it called), millions of instructions:\n");
    Bench::printLandmarks(
        {
            {"loading and linking the libraries before main", "_dl_start"},
            {"the libraries' static initialisers", "_dl_init"},
            {"libraries and plugins loaded later (dlopen)", "dlopen@@"},
            {"main", "main"},
            {"QCoreApplication's construction", "QCoreApplication::QCoreApplication("},
            {"connecting the sockets (QAbstractSocket::connectToHost)",
             "QAbstractSocket::connectToHost("},
            {"the event loop (QEventLoop::exec)", "QEventLoop::exec("},
            {"receiving datagrams (QUdpSocket::receiveDatagram)", "QUdpSocket::receiveDatagram("},
            {"closing the sockets (QAbstractSocket::abort)", "QAbstractSocket::abort("},
            {"ending the process (exit)", "exit"},
        },
        {&cli, &qstat, &minimal}, {"sentrel-cli", "quakestat", "only starts"});
    std::printf("\nwhere sentrel-cli's instructions go, each function's own: allocating, "
                "copying, converting text\n");
    for (const char *name : {"malloc", "free", "_int_malloc", "_int_free", "cfree@GLIBC_2.2.5",
                             "QArrayData::allocate(", "QArrayData::reallocateUnaligned(",
                             "__memcpy_avx_unaligned_erms", "__memmove_avx_unaligned_erms",
                             "QUtf8::convertToUnicode(", "QString::fromLatin1(", "qt_from_latin1(",
                             "QString::toUtf8_helper(", "do_lookup_x", "_dl_relocate_object"}) {
        const qint64 own = cliSelf.largest(QString::fromLatin1(name));
        if (own > 0)
            std::printf("%10s  %s\n", qPrintable(Bench::millions(own)), name);
    }
    std::printf("\nsentrel-cli's own functions, inclusive, millions of instructions:\n");
    Bench::printOwnFunctions(cli, QString::fromLatin1(SENTREL_CLI), 30);
    std::printf("\nsentrel-cli's most costly functions, each one's own instructions:\n");
    const auto own = Bench::ranked(cliSelf.cost);
    for (size_t i = 0; i < own.size() && i < 30; ++i)
        std::printf("%10s  %s\n", qPrintable(Bench::millions(own[i].first)),
                    qPrintable(Bench::shown(cliSelf, own[i].second).left(120)));
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const bool profiling = argc > 1 && QByteArray(argv[1]) == "--profile";
    const int runs = argc > 1 && !profiling ? std::max(5, QByteArray(argv[1]).toInt()) : 200;
    const QString quakestat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (quakestat.isEmpty()) {
        std::fprintf(stderr, "quakestat is not installed (Debian package qstat)\n");
        return 77;
    }

    constexpr int kServers = 16;
    std::vector<std::unique_ptr<PracticeServerThread>> servers;
    for (int i = 0; i < kServers; ++i) {
        servers.push_back(std::make_unique<PracticeServerThread>(kAddress, false));
        if (!servers.back()->startListening())
            return 1;
    }
    const std::string host = kAddress.toString().toStdString();
    const std::string port = std::to_string(servers.front()->queryPort);
    std::vector<std::string> cliMany{SENTREL_CLI, "query"};
    // quakestat's options come first, and its server type goes before each server.
    std::vector<std::string> qstatMany{quakestat.toStdString(), "-P"};
    for (const auto &server : servers) {
        cliMany.push_back(host + ":" + std::to_string(server->queryPort));
        qstatMany.push_back("-gps");
        qstatMany.push_back(host + ":" + std::to_string(server->queryPort));
    }
    std::vector<std::string> qstatManyNoGap = qstatMany;
    qstatManyNoGap.insert(qstatManyNoGap.begin() + 1, {"-sendinterval", "0"});

    if (profiling) {
        const int status =
            profile(cliMany, qstatMany, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
        for (const auto &server : servers) {
            server->quit();
            server->wait();
        }
        return status;
    }

    struct Command {
        const char *name;
        std::vector<std::string> argv;
        std::vector<double> wallMs;
        std::vector<double> cpuMs;
        std::vector<double> faults;
    };
    std::vector<Command> commands{
        {"sentrel-cli query, 1", {SENTREL_CLI, "query", host, "--port", port}, {}, {}, {}},
        {"quakestat -gps, 1",
         {quakestat.toStdString(), "-P", "-gps", host + ":" + port},
         {},
         {},
         {}},
        {"sentrel-cli query, 16", cliMany, {}, {}, {}},
        {"quakestat -gps, 16", qstatMany, {}, {}, {}},
        {"quakestat -gps -sendinterval 0, 16", qstatManyNoGap, {}, {}, {}},
        {"sentrel-cli --help", {SENTREL_CLI, "--help"}, {}, {}, {}},
        {"Qt program that only starts", {SENTREL_CLI_MINIMAL}, {}, {}, {}},
        {"/bin/true", {"/bin/true"}, {}, {}, {}},
    };
    for (int i = 0; i < runs + 5; ++i) {
        for (Command &c : commands) {
            const Bench::ChildTimes t = Bench::runChild(c.argv);
            if (!t.ok) {
                std::fprintf(stderr, "%s failed\n", c.name);
                return 1;
            }
            if (i >= 5) { // the first runs fill the caches
                c.wallMs.push_back(t.wallMs);
                c.cpuMs.push_back(t.cpuMs);
                c.faults.push_back(t.pageFaults);
            }
        }
    }
    std::printf("%d runs each, 64-player practice servers on loopback, milliseconds:\n", runs);
    std::printf("  %-36s %12s %12s %12s %12s\n", "", "wall median", "wall 1st dec", "processor",
                "page faults");
    for (const Command &c : commands)
        std::printf("  %-36s %12.2f %12.2f %12.2f %12.0f\n", c.name, Bench::median(c.wallMs),
                    Bench::quantile(c.wallMs, 0.1), Bench::median(c.cpuMs),
                    Bench::median(c.faults));
    const auto ratios = [&](const char *what, const Command &a, const Command &b) {
        std::printf("ratio sentrel-cli query / %s: processor time %.2f; wall time %.2f, "
                    "quickest tenth %.2f\n",
                    what, Bench::median(a.cpuMs) / Bench::median(b.cpuMs),
                    Bench::median(a.wallMs) / Bench::median(b.wallMs),
                    Bench::quantile(a.wallMs, 0.1) / Bench::quantile(b.wallMs, 0.1));
    };
    ratios("quakestat, 1 server", commands[0], commands[1]);
    ratios("quakestat, 16 servers (target <= 1.2)", commands[2], commands[3]);
    ratios("quakestat -sendinterval 0, 16 servers", commands[2], commands[4]);

    for (const auto &server : servers) {
        server->quit();
        server->wait();
    }
    return 0;
}
