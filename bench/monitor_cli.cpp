// sentrel-cli query against quakestat -gps, both as whole processes asking the same
// practice servers (64 players each, loopback) for their players, run in turn so that the
// machine's load falls on both alike: one server, and sixteen at once (each on a thread
// of its own and a port of its own). Also the cost of starting a process at all
// (/bin/true) and of starting sentrel-cli without a query (--help).
//
//   bench_monitor_cli [runs]      (default 200)
//
// Prints each command's median and the ratios of the medians of the queries. quakestat
// waits 5 ms between the requests it sends unless -sendinterval says otherwise; it is
// run both as it comes and with -sendinterval 0.
#include "practicethread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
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

// Runs the command with its output thrown away; its wall time in ms, or -1 when it failed.
double runOnce(const std::vector<std::string> &command) {
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, QByteArray(argv[1]).toInt()) : 200;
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

    struct Command {
        const char *name;
        std::vector<std::string> argv;
        std::vector<double> ms;
    };
    std::vector<Command> commands{
        {"sentrel-cli query, 1", {SENTREL_CLI, "query", host, "--port", port}, {}},
        {"quakestat -gps, 1", {quakestat.toStdString(), "-P", "-gps", host + ":" + port}, {}},
        {"sentrel-cli query, 16", cliMany, {}},
        {"quakestat -gps, 16", qstatMany, {}},
        {"quakestat -gps -sendinterval 0, 16", qstatManyNoGap, {}},
        {"sentrel-cli --help", {SENTREL_CLI, "--help"}, {}},
        {"/bin/true", {"/bin/true"}, {}},
    };
    for (int i = 0; i < runs + 5; ++i) {
        for (Command &c : commands) {
            const double ms = runOnce(c.argv);
            if (ms < 0) {
                std::fprintf(stderr, "%s failed\n", c.name);
                return 1;
            }
            if (i >= 5) // the first runs fill the caches
                c.ms.push_back(ms);
        }
    }
    std::printf("%d runs each, 64-player practice servers on loopback\n", runs);
    for (const Command &c : commands)
        std::printf("%-36s median %6.2f ms\n", c.name, median(c.ms));
    std::printf("ratio sentrel-cli query / quakestat, 1 server:   %.2f\n",
                median(commands[0].ms) / median(commands[1].ms));
    std::printf("ratio sentrel-cli query / quakestat, 16 servers: %.3f (target <= 1.2)\n",
                median(commands[2].ms) / median(commands[3].ms));
    std::printf("ratio sentrel-cli query / quakestat -sendinterval 0, 16 servers: %.3f\n",
                median(commands[2].ms) / median(commands[4].ms));

    for (const auto &server : servers) {
        server->quit();
        server->wait();
    }
    return 0;
}
