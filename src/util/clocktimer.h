#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

class Clock;

// A repeating timer on the program's clock: timeout() every interval from start() until
// stop(). Unlike a QTimer it moves with the clock it is given, so a test moves it with
// its fake clock. Intervals missed while the program could not run (a suspended machine)
// are not made up in a burst: one timeout, and the count goes on from then.
//
// The clock must outlive the timer.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    ClockTimer(Clock *clock, qint64 intervalMs, QObject *parent = nullptr);
    ~ClockTimer() override;

    qint64 interval() const { return m_interval; }
    bool isActive() const { return m_active; }
    // Starts the timer, or starts its interval again from now when it runs.
    void start();
    void stop();

signals:
    void timeout();

private:
    QCoro::Task<> run(quint64 generation);

    Clock *m_clock;
    qint64 m_interval;
    // Each start() begins a new run; a run that sees another generation has been stopped.
    quint64 m_generation = 0;
    bool m_active = false;
};
