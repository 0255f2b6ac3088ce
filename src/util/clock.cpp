#include "clock.h"

#include <QCoroTimer>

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
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms > 0 ? ms : 0));
}

QCoro::Task<> WaitSeconds(Clock *clock, int seconds) {
    const qint64 target = clock->tickMs() / 1000 + seconds;
    do {
        const qint64 remaining = target * 1000 - clock->tickMs();
        co_await clock->sleepMs(remaining);
    } while (clock->tickMs() / 1000 < target);
}
