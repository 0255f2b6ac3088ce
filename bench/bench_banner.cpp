// How much processor time a status banner and a whole-second wait cost on the real
// clock: a banner of 3 seconds (labels pulsing), then a bare WaitSeconds(3). Prints wall
// time, processor time and their ratio for each. Runs offscreen unless told otherwise.

#include "ui/banner.h"
#include "ui/imagelist.h"
#include "ui/picturebox.h"
#include "util/clock.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTextStream>

#include <ctime>

namespace {

struct Cost {
    double wallMs;
    double cpuMs;
};

template <typename Run> Cost measure(Run run) {
    QElapsedTimer wall;
    const std::clock_t cpuStart = std::clock();
    wall.start();
    run();
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return {double(wall.elapsed()), cpuMs};
}

void report(QTextStream &out, const char *what, Cost cost) {
    out << what << ": wall " << cost.wallMs << " ms, processor " << cost.cpuMs << " ms ("
        << QString::number(100.0 * cost.cpuMs / std::max(cost.wallMs, 1.0), 'f', 2)
        << " % of one core)\n";
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QWidget host;
    host.resize(380, 120);
    PictureBox area(QStringLiteral("pctFlexBut_1"), &host);
    area.setGeometry(0, 0, 376, 118);
    ImageList images(area.size(), app.devicePixelRatio());
    SystemClock clock;
    Banner banner(&area, &images, &clock);
    host.show();
    QCoreApplication::processEvents();

    // Start on a second boundary of the clock so that each wait lasts the full 3 s.
    QCoro::waitFor(WaitSeconds(&clock, 1));
    report(out, "banner, 3 s", measure([&] {
               QCoro::waitFor(banner.ShowStatusMessage(QStringLiteral("Kicked"),
                                                       QStringLiteral("Panzerfaust99"), 0, 3));
           }));
    QCoro::waitFor(WaitSeconds(&clock, 1));
    report(out, "WaitSeconds(3)", measure([&] { QCoro::waitFor(WaitSeconds(&clock, 3)); }));
    return 0;
}
