/*
 * A coroutine loop sleeps on the given Clock and emits timeout() once per interval. start() and
 * stop() bump a generation counter, and a running loop quits once its generation is no longer the
 * current one.
 */
#include "clocktimer.h"

#include "clock.h"

#include <QPointer>

#include <algorithm>

ClockTimer::ClockTimer(Clock *clock, qint64 intervalMs, QObject *parent)
    : QObject(parent), m_clock(clock), m_interval(std::max<qint64>(intervalMs, 1)) {}

ClockTimer::~ClockTimer() {
    ++m_generation;
}

void ClockTimer::start() {
    m_active = true;
    run(++m_generation);
}

void ClockTimer::stop() {
    m_active = false;
    ++m_generation;
}

QCoro::Task<> ClockTimer::run(quint64 generation) {
    const QPointer<ClockTimer> self(this);
    // The clock and interval are kept in the coroutine frame, since the timer may be destroyed
    // while the loop sleeps.
    Clock *clock = m_clock;
    const qint64 interval = m_interval;
    qint64 next = clock->tickMs() + interval;
    for (;;) {
        co_await clock->sleepMs(next - clock->tickMs());
        if (!self || self->m_generation != generation)
            co_return;
        const qint64 now = clock->tickMs();
        // A sleep that ends before its time means the clock is going away.
        if (now < next)
            co_return;
        next += interval;
        // Example: with interval 1000, next 5000 and a wake at 8300, next becomes 6000, which is
        // still behind, so it is set to 9300.
        if (next <= now)
            next = now + interval;
        emit self->timeout();
        // A slot connected to timeout() may have stopped, restarted or deleted the timer.
        if (!self || self->m_generation != generation)
            co_return;
    }
}
