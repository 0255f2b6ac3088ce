#pragma once

// The practice server on a thread of its own, as it would run in its own process, for
// benchmarks that measure the program against it.

#include "simserver.h"

#include <QHostAddress>
#include <QThread>

#include <atomic>
#include <cstdio>

class PracticeServerThread : public QThread {
public:
    PracticeServerThread(QHostAddress address, bool listHashes)
        : m_address(std::move(address)), m_listHashes(listHashes) {}

    std::atomic<quint16> consolePort{0};
    std::atomic<quint16> queryPort{0};
    std::atomic<bool> failed{false};

    // Lets the game run on by seconds, on the server's own thread; returns once it has.
    void advance(int seconds) {
        QMetaObject::invokeMethod(
            m_sim.load(), [this, seconds] { m_sim.load()->advance(seconds); },
            Qt::BlockingQueuedConnection);
    }

    // Starts the thread; true once the server listens, false when it could not.
    bool startListening() {
        start();
        while (queryPort == 0 && !failed)
            QThread::msleep(1);
        return !failed;
    }

protected:
    void run() override {
        SimConfig config;
        config.players = 64;
        config.maxPlayers = 64;
        config.isStatic = true;
        config.listHashes = m_listHashes;
        SimServer sim(config);
        if (!sim.start(m_address, 0, 0)) {
            std::fprintf(stderr, "practice server: %s\n", qPrintable(sim.errorString()));
            failed = true;
            return;
        }
        m_sim = &sim;
        consolePort = sim.consolePort();
        queryPort = sim.queryPort();
        exec();
        m_sim = nullptr;
    }

private:
    QHostAddress m_address;
    bool m_listHashes;
    std::atomic<SimServer *> m_sim{nullptr};
};
