#pragma once

#include "support/log_capture.h"
#include "support/run_task.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThreadPool>

#include <QCoroTask>

#include <utility>

namespace testsupport {

/// A call's value, and whether it was there before the UI thread first fell idle after the answer.
template <class T> struct BesideUiOutcome {
    T value;
    bool doneBeforeIdle = false;
    /// The answer's log line was seen (else the probe proved nothing).
    bool answerSeen = false;
};

namespace detail {
template <class T> QCoro::Task<T> markingDone(QCoro::Task<T> task, bool *done)
{
    T value = co_await std::move(task);
    *done = true;
    co_return value;
}
} // namespace detail

/// Runs `task` and tells whether it reads its answer beside the UI thread. From the moment the
/// HTTP client has logged the answer (parsed by then, on a worker for a large one) the thread
/// pool's one thread is held until the UI thread has nothing left to do: a call that reads the
/// answer on the UI thread has its value by then; one that hands the reading to a worker is still
/// waiting for the pool.
/// Log captures alive meanwhile miss the lines of the call.
template <class T> BesideUiOutcome<T> runHoldingThePool(QCoro::Task<T> task, int limitMs = 20000)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore hold;
    bool done = false;
    bool seen = false;
    bool held = false;
    bool doneBeforeIdle = false;
    QObject turn;
    struct Restore {
        QSemaphore &hold;
        bool &held;
        int threads;
        ~Restore()
        {
            // Gives the pool its thread, and the observer back to the captures alive, if any.
            if (held)
                hold.release();
            held = false;
            QThreadPool::globalInstance()->waitForDone();
            QThreadPool::globalInstance()->setMaxThreadCount(threads);
            LogCapture captures;
        }
    } restore{ hold, held, threads };
    // The logger has one observer: log captures see no line while the probe watches.
    LogUtils::setObserver([&](const QString &tag, const QString &, const QString &, LogLevel) {
        if (seen || tag != QLatin1String("addResponseModifier"))
            return;
        seen = true;
        held = true;
        pool->start([&hold] { hold.acquire(); });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &turn, [&] {
            if (!held)
                return;
            doneBeforeIdle = done;
            held = false;
            hold.release();
        });
    });
    auto marked = detail::markingDone(std::move(task), &done);
    BesideUiOutcome<T> outcome{ runTask(std::move(marked), limitMs), false, false };
    if (held) {
        // The value came before the UI thread had a moment to spare.
        doneBeforeIdle = true;
        held = false;
        hold.release();
    }
    outcome.doneBeforeIdle = doneBeforeIdle;
    outcome.answerSeen = seen;
    return outcome;
}

} // namespace testsupport
