#pragma once

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/completion.h"

#include <QCoreApplication>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace minelimit {

template <typename T> QCoro::Task<> feed(QCoro::Task<T> task, fw::Completion<std::optional<T>> done, QString where)
{
    std::optional<T> value;
    try {
        value = co_await std::move(task);
    } catch (...) {
        fw::reportError(where, fw::describeException(std::current_exception()));
    }
    done.complete(std::move(value));
}

/// `task`'s value, or none when `ms` pass first on the app clock or it throws. A late value is
/// dropped; the task itself runs on to its end.
template <typename T> QCoro::Task<std::optional<T>> within(QCoro::Task<T> task, qint64 ms, QString where)
{
    fw::Completion<std::optional<T>> done;
    fw::fireAndForget(feed<T>(std::move(task), done, where), where);
    fw::Clock::instance().singleShot(
        ms, QCoreApplication::instance(), [done]() mutable { done.complete(std::nullopt); });
    co_return co_await fw::Completion<std::optional<T>>::wait(done);
}

} // namespace minelimit
