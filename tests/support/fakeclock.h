#pragma once

#include "util/clock.h"
#include "util/waitqueue.h"

#include <QObject>

// A clock that moves only when the test says so. Its local time is 14:00:00 on
// 1 March 2024 at tick 0 and moves with the ticks. Sleepers whose deadline advance()
// passes are resumed before advance() returns. With autoAdvance on, a sleep moves the clock itself
// and returns after one pass of the event loop, so code that waits seconds runs through at once.
class FakeClock final : public QObject, public Clock {
    Q_OBJECT
public:
    explicit FakeClock(qint64 startMs = 0) : m_now(startMs) {}
    // Sleeps still under way when the test ends are run to their end rather than left
    // suspended, which would leak their coroutines: time jumps past every deadline and
    // later sleeps return at once. Their owners, gone by then, are checked by the code
    // that slept (the clock outlives what uses it).
    ~FakeClock() override;

    qint64 tickMs() const override { return m_now; }
    QCoro::Task<> sleepMs(qint64 ms) override;
    QDateTime localTime() const override;

    void advance(qint64 ms);
    void setAutoAdvance(bool on) { m_auto = on; }
    // Sleeps begun so far; lets a test see that code waited.
    qint64 sleptMs() const { return m_slept; }
    int sleepers() const { return m_sleepers; }

private:
    WaitQueue m_sleeping;
    qint64 m_now;
    qint64 m_slept = 0;
    int m_sleepers = 0;
    bool m_auto = false;
    bool m_stopped = false;
};
