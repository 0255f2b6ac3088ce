// Start-up to the window on screen: the program (bench_startup_window, built from the
// same code as the program's main) against the least Qt Widgets program that shows a
// window (bench_startup_minimal), each a whole process that ends after its first paint,
// started in turn so that the machine's load falls on both alike. Both run offscreen
// unless QT_QPA_PLATFORM says otherwise.
//
//   bench_startup [runs]      (default 100)
//
// Prints each one's median and the ratio of the medians.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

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
    const int runs = argc > 1 ? std::max(5, QByteArray(argv[1]).toInt()) : 100;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The profile and settings the first start writes are read by every later one.
    QTemporaryDir folder;
    struct Command {
        const char *name;
        std::vector<std::string> argv;
        std::vector<double> ms;
    };
    std::vector<Command> commands{
        {"program window", {SENTREL_STARTUP_WINDOW, folder.path().toStdString()}, {}},
        {"minimal Qt Widgets window", {SENTREL_STARTUP_MINIMAL}, {}},
    };
    for (int i = 0; i < runs + 3; ++i) {
        for (Command &c : commands) {
            const double ms = runOnce(c.argv);
            if (ms < 0) {
                std::fprintf(stderr, "%s failed\n", c.name);
                return 1;
            }
            if (i >= 3) // the first runs fill the caches and write the settings
                c.ms.push_back(ms);
        }
    }
    std::printf("%d starts each, up to the first paint (%s)\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    for (const Command &c : commands)
        std::printf("%-28s median %6.2f ms\n", c.name, median(c.ms));
    std::printf("ratio program / minimal: %.2f (target <= 1.3)\n",
                median(commands[0].ms) / median(commands[1].ms));
    return 0;
}
