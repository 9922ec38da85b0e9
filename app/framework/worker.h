#pragma once

#include <QCoroTask>

#include <QFuture>
#include <QThreadPool>

#include <coroutine>
#include <functional>
#include <memory>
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
QCoro::Task<> afterWork(QFuture<void> work);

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
