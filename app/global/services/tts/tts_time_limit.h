#pragma once

#include "framework/clock.h"
#include "utils/network_exceptions.h"
#include "utils/shared_completion.h"

#include <QString>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <utility>

namespace tts {

namespace detail {
/// The value travels in a shared holder: the waiter moves it out rather than copying it (an answer
/// of megabytes would be copied on the UI thread).
template <typename T>
QCoro::Task<> settleWith(QCoro::Task<T> task, SharedCompletion<std::shared_ptr<T>> done)
{
    std::exception_ptr error;
    try {
        T value = co_await task;
        done.complete(std::make_shared<T>(std::move(value)));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        done.fail(error);
}
} // namespace detail

/// Awaits `task` for at most `limitMs` on fw::Clock; past the limit it throws TimeoutException and
/// leaves the task to finish unobserved (its result is dropped). Bounds a whole call, the HTTP
/// client's own retry waits included.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, qint64 limitMs)
{
    SharedCompletion<std::shared_ptr<T>> done;
    detail::settleWith<T>(std::move(task), done);
    if (!done.isDone()) {
        fw::Clock::instance().singleShot(limitMs, nullptr, [done]() mutable { done.complete(nullptr); });
    }
    auto awaiter = done.awaiter();
    std::shared_ptr<T> result = co_await awaiter;
    if (!result)
        throw TimeoutException(QStringLiteral("no answer within %1 ms").arg(limitMs));
    co_return std::move(*result);
}

} // namespace tts
