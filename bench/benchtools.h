#pragma once

// What the benchmarks share: running a child process and taking its wall and processor
// time, medians, a thread's own processor time, and running a command under callgrind to
// read its instruction counts and where they go.
//
// Wall time on a machine shared with compilers tells little; processor time counts only
// what the measured process or thread executed, and callgrind's instruction counts do not
// change with the load at all. The benchmarks print all three.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Bench {

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The value below which the given share of the values lie.
inline double quantile(std::vector<double> v, double share) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(share * double(v.size() - 1))];
}

// The largest relative distance of any value from the middle of the values.
inline double spread(const std::vector<double> &v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return (*hi - *lo) / ((*hi + *lo) / 2);
}

// Processor time of the calling thread alone, in nanoseconds: user and system time the
// kernel charged to this thread, whatever other threads and processes did meanwhile.
inline qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Keeps the calling thread, and the threads it starts from now on, on the core it runs on;
// that core's number.
inline int pinToCurrentCore() {
    const int core = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
    return core;
}

inline qint64 monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct ChildTimes {
    bool ok = false;
    double wallMs = 0;
    // User and system time of the child and all its threads.
    double cpuMs = 0;
    // Pages the kernel had to map in for it: mostly the libraries it loads.
    double pageFaults = 0;
};

// Runs the command with its output thrown away, waits for it and reads what it cost.
inline ChildTimes runChild(const std::vector<std::string> &command) {
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ChildTimes times;
    const qint64 began = monotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return times;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return times;
    times.wallMs = double(monotonicNs() - began) / 1e6;
    times.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    times.pageFaults = double(usage.ru_minflt + usage.ru_majflt);
    times.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return times;
}

inline bool haveCallgrind() {
    return !QStandardPaths::findExecutable(QStringLiteral("valgrind")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("callgrind_annotate")).isEmpty();
}

// One dump callgrind wrote: what triggered it (a client request names itself, the end of
// the program is "Program termination") and the instructions counted since the last one.
struct CallgrindDump {
    QString trigger;
    qint64 instructions = 0;
    QString path;
};

// Runs the command under callgrind, its output thrown away, the profiles in `folder`.
// Empty when valgrind or the command failed.
inline std::vector<CallgrindDump> runCallgrind(const QStringList &command, const QString &folder,
                                               const QStringList &options = {}) {
    const QString out = folder + QStringLiteral("/callgrind.out");
    QStringList args{QStringLiteral("--tool=callgrind"), QStringLiteral("--dump-instr=no"),
                     QStringLiteral("--callgrind-out-file=") + out};
    args += options;
    args += command;
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::SeparateChannels);
    valgrind.setStandardOutputFile(QProcess::nullDevice());
    valgrind.start(QStringLiteral("valgrind"), args);
    if (!valgrind.waitForFinished(-1) || valgrind.exitStatus() != QProcess::NormalExit ||
        valgrind.exitCode() != 0) {
        std::fprintf(stderr, "valgrind %s failed:\n%s\n", qPrintable(args.join(QLatin1Char(' '))),
                     valgrind.readAllStandardError().right(2000).constData());
        return {};
    }
    std::vector<CallgrindDump> dumps;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("callgrind.out*")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        CallgrindDump dump;
        dump.path = file.fileName();
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith("desc: Trigger: "))
                dump.trigger = QString::fromUtf8(line.mid(15));
            else if (line.startsWith("summary: ") || line.startsWith("totals: "))
                dump.instructions = line.mid(line.indexOf(' ') + 1).toLongLong();
        }
        dumps.push_back(dump);
    }
    return dumps;
}

enum class Cost { Inclusive, Self };

// The functions of a profile: each one's instruction count and the file it was loaded
// from (the program or a library), keyed by the function's name.
struct Profile {
    std::map<QString, qint64> cost;
    std::map<QString, QString> object;
    // The largest cost of the functions whose names start so (overloads, and the
    // recursive calls callgrind names apart).
    qint64 largest(const QString &prefix) const {
        qint64 most = 0;
        for (auto it = cost.lower_bound(prefix); it != cost.end() && it->first.startsWith(prefix);
             ++it)
            most = std::max(most, it->second);
        return most;
    }
};

// A profile's functions as callgrind_annotate works them out: inclusive (the function
// and all it called) or each one's own.
inline Profile functionCosts(const QString &profile, Cost kind) {
    QProcess annotate;
    annotate.start(QStringLiteral("callgrind_annotate"),
                   {kind == Cost::Inclusive ? QStringLiteral("--inclusive=yes")
                                            : QStringLiteral("--inclusive=no"),
                    QStringLiteral("--threshold=100"), QStringLiteral("--auto=no"), profile});
    annotate.waitForFinished(-1);
    Profile costs;
    // "  1,234,567 (12.34%)  file:function [object]"
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*([\d,]+)\s+(?:\([^)]*\)\s+)?([^:\s]*):(.*?)(?:\s+\[([^\]]*)\])?$)"));
    const QList<QByteArray> lines = annotate.readAllStandardOutput().split('\n');
    for (const QByteArray &text : lines) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(text));
        if (!m.hasMatch())
            continue;
        const qint64 cost = m.captured(1).remove(QLatin1Char(',')).toLongLong();
        const QString name = m.captured(3);
        auto [it, added] = costs.cost.emplace(name, cost);
        if (added)
            costs.object.emplace(name, m.captured(4));
        else
            it->second = std::max(it->second, cost);
    }
    return costs;
}

// The functions of a profile by cost, the largest first.
inline std::vector<std::pair<qint64, QString>> ranked(const std::map<QString, qint64> &costs) {
    std::vector<std::pair<qint64, QString>> list;
    for (const auto &[name, cost] : costs)
        list.emplace_back(cost, name);
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    return list;
}

inline QString millions(qint64 instructions) {
    return QString::number(double(instructions) / 1e6, 'f', 2);
}

// A function's name for a list; one without a name (a library without its symbols)
// goes by its address and the library's file name.
inline QString shown(const Profile &profile, const QString &name) {
    if (!name.startsWith(QLatin1String("0x")))
        return name;
    const auto object = profile.object.find(name);
    return object == profile.object.end()
               ? name
               : name + QLatin1String(" [") + QFileInfo(object->second).fileName() +
                     QLatin1Char(']');
}

// Prints the functions on which `program` spends the most beyond `baseline`, in millions
// of instructions.
inline void printExcess(const Profile &programProfile, const Profile &baselineProfile, int top,
                        const char *programName, const char *baselineName) {
    const std::map<QString, qint64> &program = programProfile.cost;
    const std::map<QString, qint64> &baseline = baselineProfile.cost;
    std::vector<std::pair<qint64, QString>> excess;
    for (const auto &[name, cost] : program) {
        const auto other = baseline.find(name);
        const qint64 base = other == baseline.end() ? 0 : other->second;
        if (cost > base)
            excess.emplace_back(cost - base, name);
    }
    std::sort(excess.begin(), excess.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("%10s %10s %10s  function (millions of instructions)\n", "beyond", programName,
                baselineName);
    for (int i = 0; i < top && i < int(excess.size()); ++i) {
        const auto &[more, name] = excess[size_t(i)];
        const auto base = baseline.find(name);
        std::printf("%10s %10s %10s  %s\n", qPrintable(millions(more)),
                    qPrintable(millions(program.at(name))),
                    base == baseline.end() ? "-" : qPrintable(millions(base->second)),
                    qPrintable(shown(programProfile, name).left(110)));
    }
}

// A function that marks a stage, shown under a name of its own.
struct Landmark {
    const char *label;
    const char *prefix;
};

// Each landmark's inclusive cost in each profile, in millions of instructions.
inline void printLandmarks(const std::vector<Landmark> &landmarks,
                           const std::vector<const Profile *> &profiles,
                           const std::vector<const char *> &names) {
    std::printf("%-58s", "");
    for (const char *name : names)
        std::printf(" %12s", name);
    std::printf("\n");
    for (const Landmark &l : landmarks) {
        std::printf("%-58s", l.label);
        for (const Profile *p : profiles) {
            const qint64 cost = p->largest(QString::fromLatin1(l.prefix));
            std::printf(" %12s", cost > 0 ? qPrintable(millions(cost)) : "-");
        }
        std::printf("\n");
    }
}

// The functions of the given object file (the program itself, say) by inclusive cost.
inline void printOwnFunctions(const Profile &profile, const QString &object, int top) {
    std::vector<std::pair<qint64, QString>> own;
    for (const auto &[name, cost] : profile.cost) {
        if (profile.object.at(name) == object)
            own.emplace_back(cost, name);
    }
    std::sort(own.begin(), own.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (int i = 0; i < top && i < int(own.size()); ++i)
        std::printf("%10s  %s\n", qPrintable(millions(own[size_t(i)].first)),
                    qPrintable(own[size_t(i)].second.left(120)));
}

} // namespace Bench
