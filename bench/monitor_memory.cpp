// Peak memory of the program while it monitors a full server: the main window with its
// monitoring session, started against the practice server (64 players who join, leave,
// keep scoring, dying and changing ping, through rounds and map changes) in a process of
// its own, refreshed at the profile's interval for a simulated hour. The practice
// server's game runs fast (--tick), and the refreshes come as fast, so an hour takes a
// fraction of that. Auto messages are switched on with a 5-minute cycle; their minute
// timer is driven at the game's pace as well. The window is shown offscreen unless there
// is a display.
//
//   bench_monitor_memory [simulated-seconds] [refresh-seconds] [speed]
//                                              (default 3600, 10 and 30: two minutes)
//
// Prints the resident memory after loading, after the start, every simulated five
// minutes and at the end, and the peak (VmHWM), all in MB, with the number of roster
// refreshes shown, of cycles given up and of auto messages delivered.
#include "automsg/scheduler.h"
#include "benchwindow.h"
#include "status/statusquery.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/monitorsession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char *field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application::prepare();
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3600;
    const int refresh = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 10;
    const int speed = argc > 3 ? std::clamp(QByteArray(argv[3]).toInt(), 1, 1000) : 30;

    QProcess sim;
    sim.setProgram(QStringLiteral(SENTREL_SIMSERVER));
    sim.setArguments({"--bind", "127.0.0.43", "--console-port", "0", "--query-port", "0",
                      "--players", "64", "--max-players", "64", "--hashes", "--keep-connections",
                      "--tick", QString::number(std::max(1, 1000 / speed))});
    sim.start();
    QByteArray banner;
    QElapsedTimer waited;
    waited.start();
    while (!banner.contains("\n  map ") && waited.elapsed() < 10000 &&
           sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(100);
        banner += sim.readAllStandardOutput();
    }
    const QRegularExpression consoleLine(QStringLiteral("console \\(TCP\\) +([0-9.]+):(\\d+)"));
    const QRegularExpression queryLine(QStringLiteral("status query \\(UDP\\) +[0-9.]+:(\\d+)"));
    const auto console = consoleLine.match(QString::fromLatin1(banner));
    const auto query = queryLine.match(QString::fromLatin1(banner));
    if (!console.hasMatch() || !query.hasMatch()) {
        std::fprintf(stderr, "the practice server did not start: %s\n", banner.constData());
        return 1;
    }

    BenchEnvironment outside(quint16(query.captured(1).toUInt()));
    const std::unique_ptr<form1> mainWindow = form1::load(outside.env);
    form1 &window = *mainWindow;
    window.show();
    ActiveSettings &settings = window.activeSettings();
    settings.ServerAddress = console.captured(1);
    settings.ConsoleUsername = QStringLiteral("admin");
    settings.ConsolePassword = QStringLiteral("admin");
    settings.ConsolePort = quint16(console.captured(2).toUInt());
    // The refreshes come from here, as fast as the game runs.
    settings.RefreshSeconds = 0;
    // The list loaded at start-up (the new file's default message) every five minutes.
    settings.AutoMsgEnabled = true;
    settings.CycleMinutes = 5;
    QCoreApplication::processEvents();
    const double loaded = statusMb("VmRSS");

    MonitorSession *session = window.monitorSession();
    int shown = 0;
    int abandoned = 0;
    QObject::connect(session->WSCK(), &StatusQuery::rosterReady, [&shown] { ++shown; });
    QObject::connect(session->WSCK(), &StatusQuery::cycleAbandoned, [&abandoned] { ++abandoned; });
    AutoMsgScheduler *autoMessages = window.autoMsgScheduler();
    int delivered = 0;
    QObject::connect(autoMessages, &AutoMsgScheduler::messageSent,
                     [&delivered](const QString &, bool ok) { delivered += ok ? 1 : 0; });
    QTimer minutesOfGame;
    minutesOfGame.setTimerType(Qt::PreciseTimer);
    minutesOfGame.setInterval(60 * 1000 / speed);
    QObject::connect(&minutesOfGame, &QTimer::timeout, autoMessages,
                     &AutoMsgScheduler::tmrMSG_Timer);
    std::printf("monitoring 64 players for %d simulated s (%d real), refreshed every %d s (%s)\n",
                seconds, seconds / speed, refresh, qPrintable(QGuiApplication::platformName()));
    std::printf("after loading:          RSS %6.1f MB\n", loaded);
    std::fflush(stdout);
    session->cmdStart_Click();
    QTimer refreshes;
    refreshes.setTimerType(Qt::PreciseTimer);
    refreshes.setInterval(refresh * 1000 / speed);
    QObject::connect(&refreshes, &QTimer::timeout, session, &MonitorSession::cmdRefresh_Click);
    QTimer::singleShot(2000, [&] {
        std::printf("after the start:        RSS %6.1f MB\n", statusMb("VmRSS"));
        std::fflush(stdout);
        refreshes.start();
        minutesOfGame.start();
    });
    int minutes = 0;
    QTimer sample;
    sample.setInterval(300 * 1000 / speed);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        minutes += 5;
        std::printf("after %3d simulated min: RSS %6.1f MB, peak %6.1f MB, %d refreshes\n", minutes,
                    statusMb("VmRSS"), statusMb("VmHWM"), shown);
        std::fflush(stdout);
    });
    QTimer::singleShot(2000, &sample, qOverload<>(&QTimer::start));
    QEventLoop run;
    QTimer::singleShot(2000 + seconds * 1000 / speed, &run, &QEventLoop::quit);
    run.exec();
    std::printf("at the end:             RSS %6.1f MB after %d refreshes, %d cycles given up, "
                "%d auto messages\n",
                statusMb("VmRSS"), shown, abandoned, delivered);
    std::printf("peak:                   RSS %6.1f MB (VmHWM)\n", statusMb("VmHWM"));

    session->cmdStop_Click();
    sim.terminate();
    sim.waitForFinished(3000);
    return shown > 0 ? 0 : 1;
}
