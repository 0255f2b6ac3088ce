// Start-up to the window on screen: the program (bench_startup_window, built from the
// same code as the program's main) against the least Qt Widgets program that shows a
// window (bench_startup_minimal), each a whole process that ends after its first paint,
// started in turn so that the machine's load falls on both alike. Both run offscreen
// unless QT_QPA_PLATFORM says otherwise.
//
//   bench_startup [runs]       (default 100)
//   bench_startup --profile [FOLDER]    (needs valgrind; keeps the profiles in FOLDER)
//
// Prints each one's wall time (median, and first decile: the quickest tenth of the
// starts), processor time (the child's own, all its threads, user and system) and page
// faults, and the ratios; processor time is the one that holds still on a busy machine. With
// --profile, each child runs once under callgrind: the instructions of each up to its first paint,
// their ratio, and the functions on which the program spends the most beyond the minimal window.
#include "benchtools.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Child {
    const char *name;
    std::vector<std::string> argv;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    std::vector<double> faults;
};

int profile(std::vector<Child> &children, const QString &keep) {
    if (!Bench::haveCallgrind()) {
        std::fprintf(stderr, "valgrind is not installed (Debian package valgrind)\n");
        return 77;
    }
    // A first start writes the profile and settings every later start reads.
    for (const Child &c : children) {
        if (!Bench::runChild(c.argv).ok) {
            std::fprintf(stderr, "%s failed\n", c.name);
            return 1;
        }
    }
    std::vector<Bench::Profile> inclusive, self;
    std::vector<qint64> totals;
    QTemporaryDir temporary;
    const QDir folder(keep.isEmpty() ? temporary.path() : keep);
    for (size_t i = 0; i < children.size(); ++i) {
        QStringList command;
        for (const std::string &a : children[i].argv)
            command << QString::fromStdString(a);
        const QString out =
            folder.filePath(i == 0 ? QStringLiteral("program") : QStringLiteral("minimal"));
        QDir().mkpath(out);
        const auto dumps = Bench::runCallgrind(command, out);
        if (dumps.empty())
            return 1;
        totals.push_back(dumps.front().instructions);
        if (!keep.isEmpty())
            std::printf("%s: %s\n", children[i].name, qPrintable(dumps.front().path));
        inclusive.push_back(Bench::functionCosts(dumps.front().path, Bench::Cost::Inclusive));
        self.push_back(Bench::functionCosts(dumps.front().path, Bench::Cost::Self));
    }
    std::printf("instructions up to the first paint (%s), under callgrind, millions:\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    for (size_t i = 0; i < children.size(); ++i)
        std::printf("  %-28s %s\n", children[i].name, qPrintable(Bench::millions(totals[i])));
    std::printf("  ratio program / minimal: %.2f\n\n", double(totals[0]) / double(totals[1]));

    std::printf("stages, inclusive (each with all it called), millions of instructions:\n");
    Bench::printLandmarks(
        {
            {"loading and linking the libraries before main", "_dl_start"},
            {"the libraries' static initialisers", "_dl_init"},
            {"libraries and plugins loaded later (dlopen)", "dlopen@@"},
            {"main", "main"},
            {"QApplication's construction", "QApplication::QApplication("},
            {"finding fonts (QFontDatabasePrivate::load)", "QFontDatabasePrivate::load("},
            {"laying out text (QTextLine::layout_helper)", "QTextLine::layout_helper("},
            {"scaling images (QImage::smoothScaled)", "QImage::smoothScaled("},
            {"reading images (QImageReader::read)", "QImageReader::read("},
            {"painting (QWidgetPrivate::drawWidget)", "QWidgetPrivate::drawWidget("},
            {"the event loop (QCoreApplication::exec)", "QCoreApplication::exec("},
            {"other threads (start_thread)", "start_thread"},
        },
        {&inclusive[0], &inclusive[1]}, {"program", "minimal"});

    std::printf("\nthe program's own functions, inclusive, millions of instructions:\n");
    Bench::printOwnFunctions(inclusive[0], QString::fromLatin1(SENTREL_STARTUP_WINDOW), 40);

    std::printf("\nthe work the program does beyond the minimal window: each function's own "
                "instructions\n");
    Bench::printExcess(self[0], self[1], 30, "program", "minimal");
    // A cost both pay in different places (the first use of the font database, say)
    // shows here under the program's caller and not at all under the minimal window's.
    std::printf("\nthe callers under which the program spends the most beyond the minimal "
                "window: inclusive\n");
    Bench::printExcess(inclusive[0], inclusive[1], 40, "program", "minimal");
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const bool profiling = argc > 1 && QByteArray(argv[1]) == "--profile";
    const int runs = argc > 1 && !profiling ? std::max(5, QByteArray(argv[1]).toInt()) : 100;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The profile and settings the first start writes are read by every later one.
    QTemporaryDir folder;
    std::vector<Child> children{
        {"program window", {SENTREL_STARTUP_WINDOW, folder.path().toStdString()}, {}, {}, {}},
        {"minimal Qt Widgets window", {SENTREL_STARTUP_MINIMAL}, {}, {}, {}},
    };
    if (profiling)
        return profile(children, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());

    for (int i = 0; i < runs + 3; ++i) {
        for (Child &c : children) {
            const Bench::ChildTimes t = Bench::runChild(c.argv);
            if (!t.ok) {
                std::fprintf(stderr, "%s failed\n", c.name);
                return 1;
            }
            if (i >= 3) { // the first runs fill the caches and write the settings
                c.wallMs.push_back(t.wallMs);
                c.cpuMs.push_back(t.cpuMs);
                c.faults.push_back(t.pageFaults);
            }
        }
    }
    std::printf("%d starts each, up to the first paint (%s), milliseconds:\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  %-28s %12s %12s %12s %12s\n", "", "wall median", "wall 1st dec", "processor",
                "page faults");
    for (const Child &c : children)
        std::printf("  %-28s %12.2f %12.2f %12.2f %12.0f\n", c.name, Bench::median(c.wallMs),
                    Bench::quantile(c.wallMs, 0.1), Bench::median(c.cpuMs),
                    Bench::median(c.faults));
    // Processor time holds still when compilers share the machine; wall time does not,
    // not even that of the quickest tenth of the starts once the load passes the cores.
    std::printf("ratio program / minimal: processor time %.2f (target <= 1.3); wall time %.2f, "
                "quickest tenth %.2f\n",
                Bench::median(children[0].cpuMs) / Bench::median(children[1].cpuMs),
                Bench::median(children[0].wallMs) / Bench::median(children[1].wallMs),
                Bench::quantile(children[0].wallMs, 0.1) /
                    Bench::quantile(children[1].wallMs, 0.1));
    return 0;
}
