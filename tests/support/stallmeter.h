#pragma once

// Watches how long the event loop goes without turning: a precise 10 ms heartbeat notes
// the longest gap between two beats, less the beat's own period and less the time the
// thread stood ready to run while the machine's processors were busy elsewhere (other
// processes building or testing at the same time are not the program's fault). What is
// left is time the thread spent working or blocked inside one pass of the loop.
//
// waitFor runs the event loop itself, without the fixed sleeps of QTest::qWaitFor that
// would show as gaps of their own.

#include "support/fakeclock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

class StallMeter : public QObject {
public:
    static constexpr int BeatMs = 10;

    StallMeter() {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(BeatMs);
        connect(&m_beat, &QTimer::timeout, this, &StallMeter::beat);
    }

    // Called at every beat, e.g. to sample what the window shows.
    std::function<void()> onBeat;

    void start() {
        m_longestMs = 0;
        m_lastWall = wallNs();
        m_lastQueued = queuedNs();
        m_beat.start();
    }
    void stop() {
        beat();
        m_beat.stop();
    }
    double longestMs() const { return m_longestMs; }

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

private:
    qint64 wallNs() const { return m_clock.isValid() ? m_clock.nsecsElapsed() : 0; }

    // Nanoseconds this thread has waited on a run queue so far (Linux); 0 elsewhere.
    static qint64 queuedNs() {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
    }

    void beat() {
        const qint64 wall = wallNs();
        const qint64 queued = queuedNs();
        const qint64 working = (wall - m_lastWall) - (queued - m_lastQueued);
        m_longestMs = std::max(m_longestMs, double(working) / 1e6 - BeatMs);
        m_lastWall = wall;
        m_lastQueued = queued;
        if (onBeat)
            onBeat();
    }

    QTimer m_beat;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    qint64 m_lastWall = 0;
    qint64 m_lastQueued = 0;
    double m_longestMs = 0;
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
