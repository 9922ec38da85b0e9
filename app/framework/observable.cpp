/*
 * Turns change notifications into callbacks that can be ended. Each listener is a plain QObject
 * child of the context, and its connections carry the callback, so deleting that object ends
 * everything. Listeners from `listen` run on each notification, while `bindView` folds a burst
 * into one queued update. Both return a Worker whose disposer deletes the listener.
 */
#include "framework/observable.h"

#include "framework/async.h"
#include "framework/log_sink.h"

#include <QTimer>

#include <memory>

namespace fw {

Worker Worker::forListener(QObject *listener)
{
    // The guard turns null when the context has already deleted the listener, and deleting null
    // does nothing.
    return Worker([guard = QPointer<QObject>(listener)] { delete guard.data(); });
}

Worker::Worker(Worker &&other) noexcept
    : m_disposer(std::exchange(other.m_disposer, {})), m_disposed(std::exchange(other.m_disposed, true))
{
}

Worker &Worker::operator=(Worker &&other) noexcept
{
    // A listener this handle held before is not ended; it lives on with its context.
    m_disposer = std::exchange(other.m_disposer, {});
    m_disposed = std::exchange(other.m_disposed, true);
    return *this;
}

void Worker::dispose()
{
    if (m_disposed) {
        toolkitLog(QStringLiteral("Worker already disposed"));
        return;
    }
    // Set before the disposer runs, so a nested call, or one after a throw, only logs.
    m_disposed = true;
    if (auto disposer = std::exchange(m_disposer, {}))
        disposer();
}

namespace {
void runGuarded(const std::function<void()> &fn, const char *what)
{
    try {
        fn();
    } catch (...) {
        toolkitLog(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), describeException(std::current_exception())),
                   true);
    }
}
} // namespace

namespace detail {
Worker listen(const ObservableNotifier *notifier, QObject *context, std::function<void()> fn)
{
    if (!notifier || !context) {
        toolkitLog(QStringLiteral("An observable listener needs a source and a context object"), true);
        // A default Worker counts as disposed already.
        return Worker();
    }
    auto *listener = new QObject(context);
    QObject::connect(notifier, &ObservableNotifier::changed, listener,
                     [fn = std::move(fn)] { runGuarded(fn, "Observable listener"); });
    return Worker::forListener(listener);
}
} // namespace detail

Worker bindView(QObject *context, std::initializer_list<const ObservableNotifier *> sources,
                std::function<void()> update)
{
    if (!context || !update) {
        toolkitLog(QStringLiteral("bindView needs a context object and an update"), true);
        return Worker();
    }
    // The listener owns the pending flag's timer: disposing it or deleting the context drops a
    // queued update.
    auto *listener = new QObject(context);
    // One flag serves all sources: three changes across two sources before the update runs queue
    // it once.
    auto pending = std::make_shared<bool>(false);
    auto shared = std::make_shared<std::function<void()>>(std::move(update));
    for (const ObservableNotifier *source : sources) {
        if (!source)
            continue;
        QObject::connect(source, &ObservableNotifier::changed, listener, [listener, pending, shared] {
            if (*pending)
                return;
            *pending = true;
            // The flag is cleared before the update, so a change made by the update itself queues
            // another run.
            microtask(listener, [pending, shared] {
                *pending = false;
                runGuarded(*shared, "View update");
            });
        });
    }
    return Worker::forListener(listener);
}

} // namespace fw
