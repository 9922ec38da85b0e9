#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace testsupport {

/// Keeps every thread of a pool (Qt's global one unless told) busy while it lives: work handed to
/// the pool meanwhile waits until it is gone. A test that checks what a call does before its
/// worker runs holds the pool across the check, so the answer does not depend on how the threads
/// are scheduled.
class HeldThreadPool {
public:
    explicit HeldThreadPool(QThreadPool *pool = QThreadPool::globalInstance()) : m_threads(pool->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            pool->start([this] {
                m_started.release();
                m_open.acquire();
            });
        // Each holder sits on a thread of its own before anything else is handed in.
        m_started.acquire(m_threads);
    }
    ~HeldThreadPool() { m_open.release(m_threads); }
    HeldThreadPool(const HeldThreadPool &) = delete;
    HeldThreadPool &operator=(const HeldThreadPool &) = delete;

private:
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_open;
};

} // namespace testsupport
