#pragma once

#include <QCoroTask>

#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace fw {

/// Runs `work` on a thread of the global pool and resumes on the caller's thread once it is done;
/// what the work throws is thrown here, on the caller's thread. For work that would hold the UI
/// (walking or freeing a large parsed answer); the work must not touch widgets or UI-thread state.
QCoro::Task<> runOnWorker(std::function<void()> work);

/// Destroys `value` on a thread of the global pool: freeing a tree of millions of nodes takes
/// longer than a frame. Nothing waits for it.
template <class T>
void releaseOnWorker(T &&value)
{
    auto *held = new std::decay_t<T>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held] { delete held; });
}

} // namespace fw
