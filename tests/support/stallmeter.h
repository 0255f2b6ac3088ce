#pragma once

// Watches how long the event loop goes without turning while the window's thread is at
// work. A precise 10 ms heartbeat notes the longest gap between two beats, less the beat's
// own period and less the time that is the machine's rather than the program's:
//
// - the thread stood ready to run while the processors were busy elsewhere (other
//   processes building or testing at the same time);
// - the thread slept in the event loop's own wait for events: a wake-up that comes late
//   on a busy machine (or on a virtual machine whose processor was taken away) shows as
//   neither work nor waiting for a processor, but the thread was not doing anything. The
//   wait runs from the dispatcher's aboutToBlock to the first event delivered after it
//   (or its awake), where handlers start again;
// - Qt's painting helpers stood ready to run: the raster engine splits a large fill over
//   the GUI thread pool and the window's thread sleeps until the pool is done, so on a
//   busy machine the pool's wait for a processor is the window's too (counted only while
//   the thread was blocked, as it is then).
//
// What is left is time the thread spent in handlers, running or blocked there (a blocking
// socket call, a synchronous look-up, a file synced to disk), within one pass of the loop.
//
// waitFor runs the event loop itself, without the fixed sleeps of QTest::qWaitFor that
// would show as gaps of their own.

#include "support/fakeclock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace StallDetail {

// Nanoseconds a thread has waited on a run queue so far, from its schedstat (Linux);
// 0 elsewhere or once the thread is gone.
inline qint64 runQueueNs(int fd) {
    char text[96];
    const ssize_t n = fd >= 0 ? ::pread(fd, text, sizeof text - 1, 0) : ssize_t(-1);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // "running-ns waiting-ns timeslices"
    char *end = nullptr;
    std::strtoll(text, &end, 10);
    return std::strtoll(end, nullptr, 10);
}

// The run-queue time of Qt's pooled threads in this process, as they come and go.
class PoolThreads {
public:
    PoolThreads() = default;
    PoolThreads(const PoolThreads &) = delete;
    PoolThreads &operator=(const PoolThreads &) = delete;
    ~PoolThreads() {
        for (auto &[tid, thread] : m_threads)
            if (thread.fd >= 0)
                ::close(thread.fd);
    }

    // Their run-queue time so far, counting the threads found since the last call from
    // their start.
    qint64 runQueueNs() {
        scan();
        qint64 sum = 0;
        for (auto &[tid, thread] : m_threads) {
            if (thread.fd >= 0) {
                const qint64 now = StallDetail::runQueueNs(thread.fd);
                thread.last = std::max(thread.last, now);
            }
            sum += thread.last;
        }
        return sum;
    }

private:
    struct Thread {
        int fd = -1; // its schedstat; -1 for a thread that is not a pooled one
        qint64 last = 0;
    };
    void scan() {
        DIR *tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent *entry = ::readdir(tasks)) {
            const int tid = std::atoi(entry->d_name);
            if (tid <= 0 || m_threads.count(tid))
                continue;
            Thread &thread = m_threads[tid];
            const std::string dir = std::string("/proc/self/task/") + entry->d_name;
            char name[32] = {};
            const int comm = ::open((dir + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
            if (comm < 0)
                continue;
            const ssize_t n = ::read(comm, name, sizeof name - 1);
            ::close(comm);
            if (n > 0 && std::strncmp(name, "Thread (pooled)", 15) == 0)
                thread.fd = ::open((dir + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
        }
        ::closedir(tasks);
    }

    std::map<int, Thread> m_threads;
};

} // namespace StallDetail

class StallMeter : public QObject {
public:
    static constexpr int BeatMs = 10;

    // The longest gap and its parts, in milliseconds.
    struct Gap {
        double stall = 0;  // the program's: in handlers, running or blocked
        double wall = 0;   // between the two beats
        double queued = 0; // the thread ready to run, waiting for a processor
        double asleep = 0; // the thread in the event loop's wait for events
        double pool = 0;   // the painting helpers waiting for a processor, the thread blocked
        double cpu = 0;    // the thread running
    };

    StallMeter() {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(BeatMs);
        connect(&m_beat, &QTimer::timeout, this, &StallMeter::beat);
        // thread-self names the thread that opens it: the one the meter watches.
        m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    }
    ~StallMeter() override {
        stop();
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }

    // Called at every beat, e.g. to sample what the window shows.
    std::function<void()> onBeat;

    void start() {
        stop();
        m_longest = {};
        m_asleepSince = -1;
        m_asleepNs = 0;
        m_lastAsleep = 0;
        m_lastWall = wallNs();
        m_lastQueued = queuedNs();
        m_lastPool = m_pool.runQueueNs();
        m_lastCpu = cpuNs();
        QCoreApplication::instance()->installEventFilter(this);
        if (auto *dispatcher = QAbstractEventDispatcher::instance()) {
            m_toSleep = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &StallMeter::fallAsleep, Qt::DirectConnection);
            m_awake = connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                              &StallMeter::wakeUp, Qt::DirectConnection);
        }
        m_running = true;
        m_beat.start();
    }
    void stop() {
        if (!m_running)
            return;
        beat();
        m_running = false;
        m_beat.stop();
        QCoreApplication::instance()->removeEventFilter(this);
        disconnect(m_toSleep);
        disconnect(m_awake);
    }
    double longestMs() const { return m_longest.stall; }
    const Gap &longest() const { return m_longest; }

    // A gap in words, for a failure message.
    static QString describe(const Gap &gap) {
        return QStringLiteral("event loop stood still for %1 ms (a gap of %2 ms between beats; "
                              "%3 ms of it waiting for a processor, %4 ms asleep in the loop's "
                              "wait, %5 ms blocked while the painting helpers waited for a "
                              "processor, %6 ms running)")
            .arg(gap.stall, 0, 'f', 1)
            .arg(gap.wall, 0, 'f', 1)
            .arg(gap.queued, 0, 'f', 1)
            .arg(gap.asleep, 0, 'f', 1)
            .arg(gap.pool, 0, 'f', 1)
            .arg(gap.cpu, 0, 'f', 1);
    }

    // Runs the event loop until done() holds (asked at every beat) or ms of real time
    // have passed; whether done() holds.
    bool waitFor(const std::function<bool()> &done, int ms) {
        if (done())
            return true;
        QEventLoop loop;
        QTimer check;
        check.setTimerType(Qt::PreciseTimer);
        check.setInterval(BeatMs / 2);
        connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        check.start();
        loop.exec();
        return done();
    }

protected:
    // Every event this thread delivers passes here first: the loop's wait, if the thread
    // was in it, is over.
    bool eventFilter(QObject *, QEvent *) override {
        wakeUp();
        return false;
    }

private:
    qint64 wallNs() const { return m_clock.nsecsElapsed(); }
    qint64 queuedNs() const { return StallDetail::runQueueNs(m_schedstat); }
    static qint64 cpuNs() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    void fallAsleep() {
        m_asleepSince = wallNs();
        m_asleepQueued = queuedNs();
    }
    void wakeUp() {
        if (m_asleepSince < 0)
            return;
        // The wake-up's own wait for a processor is counted as queued, not twice.
        m_asleepNs += (wallNs() - m_asleepSince) - (queuedNs() - m_asleepQueued);
        m_asleepSince = -1;
    }

    void beat() {
        wakeUp();
        const qint64 wall = wallNs();
        const qint64 queued = queuedNs();
        const qint64 pool = m_pool.runQueueNs();
        const qint64 cpu = cpuNs();
        Gap gap;
        gap.wall = double(wall - m_lastWall) / 1e6;
        gap.queued = double(queued - m_lastQueued) / 1e6;
        gap.asleep = double(m_asleepNs - m_lastAsleep) / 1e6;
        gap.cpu = double(cpu - m_lastCpu) / 1e6;
        // The pool's threads wait side by side, so their sum may exceed what the window's
        // thread waited for them: no more than the time it was blocked outside the loop.
        const double blocked = gap.wall - gap.queued - gap.asleep - gap.cpu;
        gap.pool = std::clamp(double(pool - m_lastPool) / 1e6, 0.0, std::max(blocked, 0.0));
        // How late the beat came, less the machine's part; but no more than the time the
        // thread was out of the loop's wait: sleeping there is not work, even past the beat.
        const double notWaiting = gap.wall - gap.queued - gap.pool;
        gap.stall = std::min(notWaiting - BeatMs, notWaiting - gap.asleep);
        if (gap.stall > m_longest.stall)
            m_longest = gap;
        m_lastWall = wall;
        m_lastQueued = queued;
        m_lastAsleep = m_asleepNs;
        m_lastPool = pool;
        m_lastCpu = cpu;
        if (onBeat)
            onBeat();
    }

    QTimer m_beat;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    int m_schedstat = -1;
    StallDetail::PoolThreads m_pool;
    QMetaObject::Connection m_toSleep;
    QMetaObject::Connection m_awake;
    bool m_running = false;
    qint64 m_lastWall = 0;
    qint64 m_lastQueued = 0;
    qint64 m_lastPool = 0;
    qint64 m_lastCpu = 0;
    qint64 m_asleepSince = -1;
    qint64 m_asleepQueued = 0;
    qint64 m_asleepNs = 0;
    qint64 m_lastAsleep = 0;
    Gap m_longest;
};

// Lets the program run until done() holds, the way time passes for a user: the event
// loop runs, and while something sleeps on the clock (a settle time, a countdown, a
// banner, a query's retry) the clock moves on a quarter second at a time. False when
// done() still does not hold after simulatedMs on the clock or realMs of real time.
inline bool runUntil(StallMeter &meter, FakeClock &clock, const std::function<bool()> &done,
                     qint64 simulatedMs = 120000, int realMs = 15000) {
    QElapsedTimer real;
    real.start();
    const qint64 until = clock.tickMs() + simulatedMs;
    while (clock.tickMs() <= until && real.elapsed() < realMs) {
        if (meter.waitFor(done, StallMeter::BeatMs))
            return true;
        if (clock.sleepers() > 0)
            clock.advance(250);
    }
    return done();
}
