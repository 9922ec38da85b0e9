#pragma once

#include "framework/async.h"
#include "framework/clock.h"
#include "utils/log_utils.h"
#include "utils/shared_completion.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

/// Keeps screens from sending one request twice at once and from firing one on every rapid tap.
/// A text key names what is asked for; equal keys are the same request, process-wide (per result
/// type). UI thread only; timers go through fw::Clock.
class ApiThrottleUtils {
public:
    template <typename T>
    using Request = std::function<QCoro::Task<T>()>;

    /// Runs `request` unless one with `key` is running; then every caller gets that one's value
    /// or error. The key is free again as soon as the request ends.
    template <typename T>
    static QCoro::Task<T> deduplicateCall(QString key, Request<T> request);

    /// Runs `request` `delayMs` after the last call with `key`. A call superseded before its
    /// timer fired never runs its request and completes with no value.
    template <typename T>
    static QCoro::Task<std::optional<T>> debounceCall(QString key, Request<T> request, qint64 delayMs);

    /// `debounceCall` around `deduplicateCall`, both under `key`.
    template <typename T>
    static QCoro::Task<std::optional<T>> debounceAndDeduplicate(QString key, Request<T> request, qint64 delayMs);

    /// Keys with a running de-duplicated request / a waiting or running debounced call.
    template <typename T>
    static bool isPending(const QString &key) { return pending<T>().count(key) != 0; }
    template <typename T>
    static bool hasDebounceTimer(const QString &key) { return timers<T>().count(key) != 0; }
    /// De-duplicated requests still running, of every kind.
    static int runningDeduplicatedCalls() { return s_running; }

private:
    struct KeyHash {
        std::size_t operator()(const QString &key) const { return qHash(key); }
    };

    template <typename T>
    struct DebounceEntry {
        quint64 id = 0;
        bool fired = false;
        std::shared_ptr<QObject> timerContext; // deleting it cancels the timer
        SharedCompletion<std::optional<T>> result;
    };

    template <typename T>
    static std::unordered_map<QString, SharedCompletion<T>, KeyHash> &pending()
    {
        static std::unordered_map<QString, SharedCompletion<T>, KeyHash> table;
        return table;
    }
    template <typename T>
    static std::unordered_map<QString, DebounceEntry<T>, KeyHash> &timers()
    {
        static std::unordered_map<QString, DebounceEntry<T>, KeyHash> table;
        return table;
    }
    static inline int s_running = 0;

    static quint64 nextDebounceId()
    {
        static quint64 id = 0;
        return ++id;
    }

    template <typename T>
    static QCoro::Task<> runDebounced(QString key, quint64 id, Request<T> request, SharedCompletion<std::optional<T>> result);
};

template <typename T>
QCoro::Task<T> ApiThrottleUtils::deduplicateCall(QString key, Request<T> request)
{
    static_assert(!std::is_void_v<T>, "requests give a value");
    auto &table = pending<T>();
    if (auto it = table.find(key); it != table.end()) {
        LogUtils::printLog(QStringLiteral("ApiThrottleUtils"), QStringLiteral("检测到重复请求，复用已有请求: ") + key);
        auto awaiter = it->second.awaiter();
        T shared = co_await awaiter;
        co_return shared;
    }
    SharedCompletion<T> mine;
    table.emplace(key, mine);

    std::optional<T> value;
    std::exception_ptr error;
    ++s_running;
    try {
        QCoro::Task<T> task = request();
        value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    --s_running;
    auto &after = pending<T>();
    if (auto it = after.find(key); it != after.end() && it->second.sameAs(mine))
        after.erase(it);
    if (error) {
        mine.fail(error);
        std::rethrow_exception(error);
    }
    mine.complete(*value);
    co_return std::move(*value);
}

template <typename T>
QCoro::Task<std::optional<T>> ApiThrottleUtils::debounceCall(QString key, Request<T> request, qint64 delayMs)
{
    static_assert(!std::is_void_v<T>, "requests give a value");
    auto &table = timers<T>();
    if (auto it = table.find(key); it != table.end() && !it->second.fired) {
        // Superseded before its timer fired: its request never runs, its caller stops waiting.
        DebounceEntry<T> superseded = std::move(it->second);
        table.erase(it);
        superseded.timerContext.reset();
        superseded.result.complete(std::nullopt);
    }

    DebounceEntry<T> entry;
    entry.id = nextDebounceId();
    entry.timerContext = std::shared_ptr<QObject>(new QObject(), [](QObject *o) { o->deleteLater(); });
    const quint64 id = entry.id;
    SharedCompletion<std::optional<T>> result = entry.result;
    table.insert_or_assign(key, entry);

    fw::Clock::instance().singleShot(delayMs, entry.timerContext.get(), [key, id, request, result] {
        auto &current = timers<T>();
        auto it = current.find(key);
        if (it == current.end() || it->second.id != id)
            return; // cancelled, even if the context's deletion is still queued
        it->second.fired = true;
        fw::fireAndForget(runDebounced<T>(key, id, request, result), QStringLiteral("ApiThrottleUtils.debounceCall"));
    });

    auto awaiter = result.awaiter();
    std::optional<T> outcome = co_await awaiter;
    co_return outcome;
}

template <typename T>
QCoro::Task<> ApiThrottleUtils::runDebounced(QString key, quint64 id, Request<T> request,
                                             SharedCompletion<std::optional<T>> result)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        QCoro::Task<T> task = request();
        value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // Only this call's own entry goes: a newer call under the key keeps its timer.
    auto &table = timers<T>();
    if (auto it = table.find(key); it != table.end() && it->second.id == id)
        table.erase(it);
    if (error)
        result.fail(error);
    else
        result.complete(std::move(value));
}

template <typename T>
QCoro::Task<std::optional<T>> ApiThrottleUtils::debounceAndDeduplicate(QString key, Request<T> request, qint64 delayMs)
{
    Request<T> deduplicated = [key, request]() { return deduplicateCall<T>(key, request); };
    QCoro::Task<std::optional<T>> debounced = debounceCall<T>(key, std::move(deduplicated), delayMs);
    std::optional<T> outcome = co_await std::move(debounced);
    co_return outcome;
}
