// One status cycle of the monitoring session for a full server of 64 players, against
// the practice server on loopback: from the info query to the filled and sorted roster
// grid with addresses and console ids, as the window does it. The settle time that lets
// a reply's datagrams gather (100 ms) is set to 0, so the figure is the work itself.
// Before each cycle the game runs on for 10 seconds, as between two refreshes: pings,
// scores, kills and deaths move, so the grid has changes to show and paint.
//
//   bench_monitor_cycle [cycles]      (default 300; runs offscreen without a display)
//
// Prints the median, the 90th percentile and the fastest cycle, for the whole cycle
// (UDP queries and the console lookup), for the UDP queries alone, for the display
// update alone, and for the painting of the window that follows a cycle.
#include "benchwindow.h"
#include "practicethread.h"
#include "status/rostertablemodel.h"
#include "status/statusquery.h"
#include "ui/actionbutton.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/monitorsession.h"
#include "ui/playerdisplay.h"
#include "ui/playerstab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.41"));

struct Figures {
    double median = 0;
    double p90 = 0;
    double fastest = 0;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front()};
}

void print(const char *what, const Figures &f) {
    std::printf("%-44s median %7.3f ms   p90 %7.3f ms   fastest %7.3f ms\n", what, f.median, f.p90,
                f.fastest);
}

// Runs cycles status cycles and returns each one's time from the query to the display.
// The window paints what changed after each cycle, outside the time measured; the time
// that painting takes goes to painted when it is given.
std::vector<double> runCycles(form1 &window, PracticeServerThread &server, int cycles,
                              std::vector<double> *painted = nullptr) {
    MonitorSession *session = window.monitorSession();
    StatusQuery *query = session->WSCK();
    std::vector<double> ms;
    ms.reserve(cycles);
    QElapsedTimer timer;
    QEventLoop loop;
    // Connected after the session, so this runs once the display has been updated.
    const auto shown = QObject::connect(query, &StatusQuery::rosterReady, &loop, [&] {
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        loop.quit();
    });
    const auto lost =
        QObject::connect(query, &StatusQuery::cycleAbandoned, &loop, [&] { loop.exit(1); });
    for (int i = 0; i < cycles; ++i) {
        server.advance(10);
        timer.start();
        session->cmdRefresh_Click();
        if (loop.exec() != 0) {
            std::fprintf(stderr, "a cycle ended without a roster\n");
            break;
        }
        timer.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (painted)
            painted->push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(shown);
    QObject::disconnect(lost);
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::prepare();
    const int cycles = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 300;

    PracticeServerThread server(kAddress, true);
    if (!server.startListening())
        return 1;

    BenchEnvironment outside(server.queryPort);
    const std::unique_ptr<form1> loaded = form1::load(outside.env);
    form1 &window = *loaded;
    window.show();
    ActiveSettings &settings = window.activeSettings();
    settings.ServerAddress = kAddress.toString();
    settings.ConsoleUsername = QStringLiteral("admin");
    settings.ConsolePassword = QStringLiteral("admin");
    settings.ConsolePort = server.consolePort;
    settings.RefreshSeconds = 0;
    MonitorSession *session = window.monitorSession();
    session->WSCK()->setSettleMs(0);

    QEventLoop started;
    QObject::connect(session->WSCK(), &StatusQuery::rosterReady, &started, &QEventLoop::quit);
    // Generous, for runs under valgrind.
    QTimer::singleShot(120000, &started, [&started] { started.exit(1); });
    session->cmdStart_Click();
    if (started.exec() != 0 || session->state() != MonitorSession::State::Monitoring) {
        std::fprintf(stderr, "the session did not start\n");
        return 1;
    }
    const int rows = window.playersTab()->rosterModel()->rowCount();
    std::printf("64-player server on loopback, %d rows shown, %d cycles each\n", rows, cycles);

    runCycles(window, server, cycles / 10); // warm-up
    std::vector<double> painted;
    const std::vector<double> whole = runCycles(window, server, cycles, &painted);
    session->WSCK()->setConsole(nullptr);
    const std::vector<double> udp = runCycles(window, server, cycles);

    // Two rosters ten game seconds apart, shown in turn: each update has changes to show.
    StatusSnapshot snapshots[2];
    int taken = 0;
    QObject::connect(session->WSCK(), &StatusQuery::rosterReady,
                     [&](const StatusSnapshot &s) { snapshots[taken++ % 2] = s; });
    runCycles(window, server, 2);
    std::vector<double> display;
    QElapsedTimer timer;
    for (int i = 0; i < cycles; ++i) {
        timer.start();
        session->display()->UpdatePlayerDisplay(snapshots[i % 2]);
        display.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    if (whole.size() < size_t(cycles) || udp.size() < size_t(cycles))
        return 1;
    print("whole cycle (queries, lookup, grid)", figures(whole));
    print("queries and grid, no console lookup", figures(udp));
    print("display update alone (fill, fit, sort)", figures(display));
    print("painting the window afterwards", figures(painted));

    server.quit();
    server.wait();
    return 0;
}
