#pragma once

#include <QCoroFuture>
#include <QCoroTask>

#include <QFuture>
#include <QThreadPool>

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace fw {

/// Resumes the awaiting coroutine on its thread's next turn, behind every event already posted to
/// that thread: what a worker handed over before it finished (its log lines, for one) is handled
/// first, even when the worker was done before the wait began.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume() const noexcept { }
};
inline NextTurn nextTurn()
{
    return {};
}

/// Waits for `work`, then for the next turn: as QCoro's own wait, but a work done before the wait
/// began (which QCoro then passes without a turn of the loop) has what it posted handled first.
/// What the work threw is thrown here, after that turn too. Every wait for a worker's future goes
/// through this (or `runOnWorker`).
QCoro::Task<> afterWork(QFuture<void> work);

/// As the void form, returning the work's result.
template <class T>
    requires(!std::same_as<T, void>)
QCoro::Task<T> afterWork(QFuture<T> work)
{
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        result.emplace(co_await work);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await nextTurn();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

/// Runs `work` on a thread of the global pool and resumes on the caller's thread once it is done
/// and what it posted to that thread has been handled; what the work throws is thrown here, on the
/// caller's thread. For work that would hold the UI (walking or freeing a large parsed answer); the
/// work must not touch widgets or UI-thread state.
QCoro::Task<> runOnWorker(std::function<void()> work);

/// Destroys `value` on a thread of the global pool: freeing a tree of millions of nodes takes
/// longer than a frame. Nothing waits for it.
template <class T> void releaseOnWorker(T &&value)
{
    auto *held = new std::decay_t<T>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held] { delete held; });
}

} // namespace fw
