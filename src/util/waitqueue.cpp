/*
 * Parks suspended coroutines together with their Awaiter, each with an optional single-shot
 * QTimer. wakeAll resumes every parked coroutine after marking it woken. A timer's expiry resumes
 * only its own entry and leaves that mark unset.
 */
#include "waitqueue.h"

WaitQueue::~WaitQueue() {
    for (Entry &e : m_entries) {
        if (e.timer)
            e.timer->stop();
    }
}

void WaitQueue::add(Awaiter *awaiter, std::coroutine_handle<> handle) {
    Entry entry{awaiter, handle, nullptr, m_nextId++};
    // A negative timeout means the wait has no limit, so no timer is made.
    if (awaiter->m_timeout.count() >= 0) {
        entry.timer = std::make_unique<QTimer>();
        entry.timer->setSingleShot(true);
        const quint64 id = entry.id;
        // The timer captures the entry's id rather than an iterator, since the list may change
        // before it fires.
        QObject::connect(entry.timer.get(), &QTimer::timeout, entry.timer.get(),
                         [this, id] { expire(id); });
        entry.timer->start(awaiter->m_timeout);
    }
    m_entries.push_back(std::move(entry));
}

void WaitQueue::expire(quint64 id) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id != id)
            continue;
        const std::coroutine_handle<> handle = it->handle;
        // This runs inside the timer's own signal: let the timer go later.
        it->timer.release()->deleteLater();
        m_entries.erase(it);
        handle.resume();
        return;
    }
}

void WaitQueue::wakeAll() {
    std::list<Entry> woken;
    // Swapping first lets resumed coroutines queue again without being woken by this same call.
    woken.swap(m_entries);
    for (Entry &e : woken) {
        if (e.timer)
            e.timer->stop();
        e.awaiter->m_woken = true;
    }
    for (Entry &e : woken)
        e.handle.resume();
}
