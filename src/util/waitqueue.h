#pragma once

#include <QTimer>

#include <chrono>
#include <coroutine>
#include <list>
#include <memory>

// Coroutines waiting for "something changed", woken all at once by wakeAll() or one by
// one by their own time limit. Unlike awaiting a queued signal with a timeout, a waiter
// is resumed exactly once: by the wake or by its timer, never by both, and never after
// the queue is gone (its destructor drops the waiters without resuming them).
class WaitQueue {
public:
    class Awaiter {
    public:
        Awaiter(WaitQueue *queue, std::chrono::milliseconds timeout)
            : m_queue(queue), m_timeout(timeout) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { m_queue->add(this, handle); }
        // True when woken, false when the time limit ran out.
        bool await_resume() const noexcept { return m_woken; }

    private:
        friend class WaitQueue;
        WaitQueue *m_queue;
        std::chrono::milliseconds m_timeout;
        bool m_woken = false;
    };

    WaitQueue() = default;
    WaitQueue(const WaitQueue &) = delete;
    WaitQueue &operator=(const WaitQueue &) = delete;
    ~WaitQueue();

    // A negative timeout waits without limit.
    Awaiter wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1)) {
        return Awaiter(this, timeout);
    }
    // Resumes every coroutine waiting now, in the order they began to wait. Those that
    // wait again while this runs wait for the next wake.
    void wakeAll();
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        Awaiter *awaiter;
        std::coroutine_handle<> handle;
        std::unique_ptr<QTimer> timer;
        quint64 id;
    };
    void add(Awaiter *awaiter, std::coroutine_handle<> handle);
    void expire(quint64 id);

    std::list<Entry> m_entries;
    quint64 m_nextId = 0;
};
