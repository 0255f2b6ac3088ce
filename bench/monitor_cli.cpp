// sentrel-cli query against quakestat -gps, both as whole processes asking the same
// practice server (64 players, loopback) for its players, run in turn so that the
// machine's load falls on both alike. Also the cost of starting a process at all
// (/bin/true) and of starting sentrel-cli without a query (--help).
//
//   bench_monitor_cli [runs]      (default 200)
//
// Prints each command's median and the ratio of the medians of the two queries.
#include "practicethread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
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

    PracticeServerThread server(kAddress, false);
    if (!server.startListening())
        return 1;
    const std::string host = kAddress.toString().toStdString();
    const std::string port = std::to_string(server.queryPort);

    struct Command {
        const char *name;
        std::vector<std::string> argv;
        std::vector<double> ms;
    };
    std::vector<Command> commands{
        {"sentrel-cli query", {SENTREL_CLI, "query", host, "--port", port}, {}},
        {"quakestat -gps", {quakestat.toStdString(), "-gps", host + ":" + port, "-P"}, {}},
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
    std::printf("%d runs each, 64-player practice server on loopback\n", runs);
    for (const Command &c : commands)
        std::printf("%-22s median %6.2f ms\n", c.name, median(c.ms));
    std::printf("ratio sentrel-cli query / quakestat: %.2f\n",
                median(commands[0].ms) / median(commands[1].ms));

    server.quit();
    server.wait();
    return 0;
}
