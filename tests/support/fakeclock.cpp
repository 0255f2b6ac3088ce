/*
 * Sleepers wait on a queue until advance() moves the tick past their deadline, unless autoAdvance
 * moves it for them.
 */
#include "fakeclock.h"

#include <QCoroTimer>

FakeClock::~FakeClock() {
    m_stopped = true;
    // Jumping 2^40 ms ahead passes every pending deadline, so each woken sleeper leaves its wait
    // loop.
    m_now += qint64(1) << 40;
    m_sleeping.wakeAll();
}

QCoro::Task<> FakeClock::sleepMs(qint64 ms) {
    if (m_stopped)
        co_return;
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    m_slept += std::max<qint64>(ms, 0);
    if (m_auto) {
        m_now = std::max(m_now, target);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return;
    }
    ++m_sleepers;
    while (m_now < target)
        co_await m_sleeping.wait();
    --m_sleepers;
}

QDateTime FakeClock::localTime() const {
    return QDateTime(QDate(2024, 3, 1), QTime(14, 0)).addMSecs(m_now);
}

void FakeClock::advance(qint64 ms) {
    m_now += ms;
    m_sleeping.wakeAll();
}
