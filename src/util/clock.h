#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <QCoro/QCoroTask>

// Time as the program sees it: a monotonic millisecond tick counter, a way to let a
// coroutine sleep on it, and the local date and time for what the window shows.
// Production uses SystemClock; tests hand in a clock they move by hand, so nothing in a
// test waits for real seconds or depends on the time of day.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back and never wraps.
    virtual qint64 tickMs() const = 0;
    // Resumes once at least ms milliseconds have passed on this clock. Other events run
    // meanwhile; ms <= 0 still lets pending events run once.
    virtual QCoro::Task<> sleepMs(qint64 ms) = 0;
    // The local date and time; moves with the tick counter.
    virtual QDateTime localTime() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 tickMs() const override;
    QCoro::Task<> sleepMs(qint64 ms) override;
    QDateTime localTime() const override;

private:
    QElapsedTimer m_timer;
};

// Waits until the whole-second part of the tick counter has advanced by seconds: started
// 100 ms before a second boundary, WaitSeconds(2) returns after about 1.1 s, and
// WaitSeconds(0) returns after one pass of the event loop. The wait sleeps on the clock
// instead of spinning. The clock must outlive the wait.
QCoro::Task<> WaitSeconds(Clock *clock, int seconds);
