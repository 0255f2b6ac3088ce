#include "cliclock.h"

#include <algorithm>
#include <chrono>

namespace {

// Further than any wait the program asks for, and far from overflowing.
constexpr qint64 kPastAnyDeadlineMs = qint64(1) << 40;

} // namespace

CliClock::CliClock() {
    m_timer.start();
}

CliClock::~CliClock() {
    stop();
}

qint64 CliClock::tickMs() const {
    return m_timer.elapsed() + (m_stopped ? kPastAnyDeadlineMs : 0);
}

QCoro::Task<> CliClock::sleepMs(qint64 ms) {
    // A coarse timer may fire a little early; the promise is at least ms.
    const qint64 target = tickMs() + std::max<qint64>(ms, 0);
    do {
        if (m_stopped)
            co_return;
        const qint64 remaining = std::max<qint64>(target - tickMs(), 0);
        co_await m_sleeping.wait(std::chrono::milliseconds(remaining));
    } while (tickMs() < target);
}

QDateTime CliClock::localTime() const {
    return QDateTime::currentDateTime();
}

void CliClock::stop() {
    m_stopped = true;
    m_sleeping.wakeAll();
}
