/*
 * Runs a callable through QtConcurrent and awaits its future, carrying an exception back in a slot
 * shared by both sides.
 */
#include "framework/worker.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace fw {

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
    // The slot is read after this await, when the worker has finished writing it.
    co_await running;
    if (*failure)
        std::rethrow_exception(*failure);
}

} // namespace fw
