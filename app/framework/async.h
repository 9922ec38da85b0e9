#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <exception>
#include <functional>

namespace fw {

/// Receives errors of tasks nobody awaits: where it happened and what was thrown.
using ErrorSink = std::function<void(const QString &where, const QString &what)>;

/// Replaces the sink (the error report plugs in here); an empty sink restores the default,
/// which writes the error to the log.
void setErrorSink(ErrorSink sink);
/// Hands one error to the current sink. Never throws.
void reportError(const QString &where, const QString &what);
/// The text of an exception pointer, for log lines.
QString describeException(std::exception_ptr error);

namespace detail {
template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, QString where)
{
    std::exception_ptr error;
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        reportError(where, describeException(error));
}
} // namespace detail

/// Runs `task` without awaiting it; an exception it throws is logged and reported, never lost.
/// Take arguments of the task's coroutine by value: references dangle once it suspends.
template <typename T>
void fireAndForget(QCoro::Task<T> task, QString where)
{
    detail::runDetached<T>(std::move(task), std::move(where));
}

/// Queues `fn` for the next turn of the event loop, bound to `context`.
template <typename F>
void microtask(QObject *context, F &&fn)
{
    QTimer::singleShot(0, context, std::forward<F>(fn));
}

} // namespace fw
