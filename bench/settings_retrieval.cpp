// A whole retrieval of the server's state, against the practice server on loopback on
// a thread of its own: the fresh console log-in, both settings batches, the map list,
// the banlist and the rules query, until the rules reply has been shown in the grid.
//
//   bench_settings_retrieval [retrievals]      (default 200; runs offscreen)
//
// Prints the median, the 90th percentile and the fastest retrieval, in wall time and
// in processor time of the program's thread (the server's thread is not counted).
#include "benchwindow.h"
#include "console/bfcp.h"
#include "practicethread.h"
#include "server/servercontext.h"
#include "settings/rulesquery.h"
#include "ui/form1.h"
#include "ui/settingseditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.42"));

double threadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

void print(const char *what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %7.3f ms   p90 %7.3f ms   fastest %7.3f ms\n", what,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front());
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int retrievals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    PracticeServerThread server(kAddress, false);
    if (!server.startListening())
        return 1;
    BenchEnvironment outside(server.queryPort);
    std::unique_ptr<form1> window = form1::load(outside.env);
    BFCP *console = window->context()->BfCon();
    console->setHostname(kAddress.toString());
    console->setPort(server.consolePort);
    console->setUsername(QStringLiteral("admin"));
    console->setPassword(QStringLiteral("admin"));
    SettingsEditor *editor = window->settingsEditor();

    std::vector<double> wall;
    std::vector<double> cpu;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    // Connected after the editor's own handler: the page is shown when this runs.
    QObject::connect(editor->wsckRules(), &RulesQuery::replyArrived, &loop, [&] { loop.quit(); });
    for (int i = 0; i < retrievals; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        if (!QCoro::waitFor(editor->RetrieveServerState())) {
            std::fprintf(stderr, "retrieval %d failed\n", i);
            return 1;
        }
        limit.start(2000);
        if (loop.exec() != 0) {
            std::fprintf(stderr, "no rules reply\n");
            return 1;
        }
        QCoreApplication::processEvents();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuBefore);
    }
    std::printf("%d retrievals (log-in, 2 batches, map list, banlist, rules query)\n", retrievals);
    print("wall time", wall);
    print("program thread processor time", cpu);
    window.reset();
    server.quit();
    server.wait();
    return 0;
}
