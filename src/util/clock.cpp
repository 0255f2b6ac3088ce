/*
 * SystemClock measures ticks with an elapsed timer started at construction and sleeps through
 * QCoro. WaitSeconds builds waits up to a second boundary on any Clock's tickMs and sleepMs.
 */
#include "clock.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

SystemClock::SystemClock() {
    m_timer.start();
}

qint64 SystemClock::tickMs() const {
    return m_timer.elapsed();
}

QDateTime SystemClock::localTime() const {
    return QDateTime::currentDateTime();
}

QCoro::Task<> SystemClock::sleepMs(qint64 ms) {
    // A coarse timer may fire a little early; the promise is at least ms.
    const qint64 target = tickMs() + std::max<qint64>(ms, 0);
    do {
        // Recomputed on each pass, so a wake that comes early sleeps only for the time that is
        // left.
        const qint64 remaining = std::max<qint64>(target - tickMs(), 0);
        co_await QCoro::sleepFor(std::chrono::milliseconds(remaining));
    } while (tickMs() < target);
}

QCoro::Task<> WaitSeconds(Clock *clock, int seconds) {
    const qint64 target = clock->tickMs() / 1000 + seconds;
    do {
        const qint64 remaining = target * 1000 - clock->tickMs();
        co_await clock->sleepMs(remaining);
    } while (clock->tickMs() / 1000 < target);
}
