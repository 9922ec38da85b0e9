#include "framework/worker.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace fw {

void NextTurn::await_suspend(std::coroutine_handle<> awaiting)
{
    // A receiver of this thread: the resume is queued with what others posted here before it.
    auto *here = new QObject;
    QMetaObject::invokeMethod(
        here,
        [here, awaiting] {
            here->deleteLater();
            awaiting.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> afterWork(QFuture<void> work)
{
    std::exception_ptr failure;
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await nextTurn();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> runOnWorker(std::function<void()> work)
{
    auto failure = std::make_shared<std::exception_ptr>();
    QFuture<void> running = QtConcurrent::run([work = std::move(work), failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    // Its log lines before what the caller logs next: else the log's repeat filter could take
    // a line of the caller's next work for one of this work's.
    co_await afterWork(std::move(running));
    if (*failure)
        std::rethrow_exception(*failure);
}

} // namespace fw
