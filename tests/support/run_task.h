#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {

/// Thrown by runTask when a task does not finish within its wall-clock limit.
struct TaskTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error, bool *done)
{
    try {
        *out = co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
inline void spin(const bool &done, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done) {
        if (elapsed.elapsed() > limitMs)
            throw TaskTimeout("task did not finish in time");
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
} // namespace detail

/// Drives `task` to completion on the event loop and returns its value; rethrows what it threw;
/// throws TaskTimeout (failing the test) after `limitMs` of wall-clock time.
template <typename T> T runTask(QCoro::Task<T> task, int limitMs = 10000)
{
    if constexpr (std::is_void_v<T>) {
        std::exception_ptr error;
        bool done = false;
        auto wrapper = detail::captureVoid(std::move(task), &error, &done);
        detail::spin(done, limitMs);
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        std::exception_ptr error;
        bool done = false;
        auto wrapper = detail::capture<T>(std::move(task), &out, &error, &done);
        detail::spin(done, limitMs);
        if (error)
            std::rethrow_exception(error);
        return std::move(*out);
    }
}

/// Runs the event loop for `ms` of wall-clock time (lets queued calls and sockets progress).
inline void spinEvents(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Spins until `pred()` holds or `limitMs` passes; returns whether it held.
template <typename Pred> bool waitUntil(Pred pred, int limitMs = 5000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!pred()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        spinEvents(5);
    }
    return true;
}

/// Runs the event loop until every call queued so far for the next turn (a view's coalesced
/// update, a microtask) has run: a zero-time call queued now runs after all of them. Returns
/// false when that takes longer than `limitMs`.
inline bool runQueuedCalls(int limitMs = 5000)
{
    bool reached = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&reached] { reached = true; });
    return waitUntil([&reached] { return reached; }, limitMs);
}

} // namespace testsupport

using testsupport::runTask;
