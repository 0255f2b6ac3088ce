#pragma once

#include "util/clock.h"
#include "util/waitqueue.h"

#include <QElapsedTimer>

// The command-line client's clock. The client ends as soon as it has its answer, while
// the status query still has waits under way (the reply limit of each query, a retry);
// left suspended, their coroutines would never be freed. stop() ends them: every sleep
// under way returns at once, later ones do not sleep, and the tick counter stands past
// any deadline so that no loop of whole-second waits goes round again.
class CliClock final : public Clock {
public:
    CliClock();
    ~CliClock() override;
    qint64 tickMs() const override;
    QCoro::Task<> sleepMs(qint64 ms) override;
    QDateTime localTime() const override;
    void stop();

private:
    QElapsedTimer m_timer;
    WaitQueue m_sleeping;
    bool m_stopped = false;
};
