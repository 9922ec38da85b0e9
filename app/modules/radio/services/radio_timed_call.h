#pragma once

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"

#include <QCoroTask>

#include <exception>
#include <optional>

/// What a call bounded by a time limit came to: its value, its error, or neither when the limit
/// ran out first.
template <typename T> struct TimedOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool timedOut() const { return !value && !error; }
};

namespace radiodetail {
template <typename T> QCoro::Task<> settleInto(QCoro::Task<T> task, fw::Completion<TimedOutcome<T>> done)
{
    TimedOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done.complete(std::move(outcome));
}
} // namespace radiodetail

/// Waits for `task` at most `limitMs` of fw::Clock time. A call that outlives its limit runs on
/// to its own end (the HTTP client bounds every call), its late result dropped.
template <typename T> QCoro::Task<TimedOutcome<T>> awaitWithin(QCoro::Task<T> task, qint64 limitMs)
{
    fw::Completion<TimedOutcome<T>> done;
    fw::Clock::instance().singleShot(limitMs, nullptr, [done]() mutable { done.complete(TimedOutcome<T>{}); });
    fw::fireAndForget(radiodetail::settleInto<T>(std::move(task), done), QStringLiteral("awaitWithin"));
    auto waiting = done.awaiter();
    co_return co_await waiting;
}
