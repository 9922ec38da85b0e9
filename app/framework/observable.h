#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace fw {

/// Emits `changed()` for one observable value. Non-template because moc takes no templates.
class ObservableNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

/// Handle of a reactive listener (an `ever`, a `subscribe`, a `bindView`). The listener lives with
/// its context object; `dispose` ends it early. Dropping the handle does not end it.
class Worker {
public:
    Worker() = default;
    /// A listener that `dispose` ends by calling `disposer` (which may throw).
    explicit Worker(std::function<void()> disposer) : m_disposer(std::move(disposer)), m_disposed(false) {}
    /// A listener embodied by `listener` (a QObject whose connections make up the listener).
    static Worker forListener(QObject *listener);

    Worker(Worker &&other) noexcept;
    Worker &operator=(Worker &&other) noexcept;
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    /// Ends the listener. Disposing twice only notes it in the toolkit log.
    void dispose();
    bool isDisposed() const { return m_disposed; }

private:
    std::function<void()> m_disposer;
    bool m_disposed = true;
};

/// Types whose observables notify only on a real change (new value != old value): arithmetic
/// types, enums, QString, QByteArray, QDateTime, QDate, QTime, QUrl and std::string. Everything
/// else (records, lists) notifies on every set. Specialise for another small value type.
template <typename T>
struct IsSimpleValue
    : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, QString> ||
                         std::is_same_v<T, QByteArray> || std::is_same_v<T, QDateTime> ||
                         std::is_same_v<T, QDate> || std::is_same_v<T, QTime> || std::is_same_v<T, QUrl> ||
                         std::is_same_v<T, std::string>> {};

namespace detail {
/// Connects `fn` to `notifier` through a listener object owned by `context`; exceptions of `fn`
/// are logged, never thrown into the emitter.
Worker listen(const ObservableNotifier *notifier, QObject *context, std::function<void()> fn);
} // namespace detail

/// A value views read and watch. A plain member of its owner: neither copied nor moved.
template <typename T>
class Observable {
public:
    explicit Observable(T initial = T{}) : m_value(std::move(initial)) {}
    Observable(const Observable &) = delete;
    Observable &operator=(const Observable &) = delete;

    const T &value() const { return m_value; }
    const T &operator()() const { return m_value; }

    /// Stores `value`; notifies on a real change for simple values, always otherwise.
    void set(T value)
    {
        if constexpr (IsSimpleValue<T>::value) {
            if (m_value == value)
                return;
        }
        m_value = std::move(value);
        m_notifier.notify();
    }

    /// Changes the value in place; the same notification rule as `set`.
    template <typename F>
    void update(F &&fn)
    {
        if constexpr (IsSimpleValue<T>::value) {
            T next = m_value;
            fn(next);
            set(std::move(next));
        } else {
            fn(m_value);
            m_notifier.notify();
        }
    }

    /// Notifies without a change (after mutating a record through other means).
    void refresh() { m_notifier.notify(); }

    const ObservableNotifier *notifier() const { return &m_notifier; }

    /// Calls `fn` with the new value after every notification, while `context` lives.
    Worker subscribe(QObject *context, std::function<void(const T &)> fn) const
    {
        return detail::listen(&m_notifier, context, [this, fn = std::move(fn)] { fn(m_value); });
    }

private:
    T m_value;
    ObservableNotifier m_notifier;
};

/// A list views read and watch; every change notifies.
template <typename T>
class ObservableList {
public:
    ObservableList() = default;
    explicit ObservableList(QList<T> initial) : m_items(std::move(initial)) {}
    ObservableList(const ObservableList &) = delete;
    ObservableList &operator=(const ObservableList &) = delete;

    const QList<T> &value() const { return m_items; }
    const QList<T> &operator()() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }

    void set(QList<T> items)
    {
        m_items = std::move(items);
        m_notifier.notify();
    }
    void append(T item)
    {
        m_items.append(std::move(item));
        m_notifier.notify();
    }
    /// Removes the item at `index`; an index outside the list is ignored and returns false.
    bool removeAt(qsizetype index)
    {
        if (index < 0 || index >= m_items.size())
            return false;
        m_items.removeAt(index);
        m_notifier.notify();
        return true;
    }
    void clear()
    {
        m_items.clear();
        m_notifier.notify();
    }
    template <typename F>
    void update(F &&fn)
    {
        fn(m_items);
        m_notifier.notify();
    }

    const ObservableNotifier *notifier() const { return &m_notifier; }

    Worker subscribe(QObject *context, std::function<void(const QList<T> &)> fn) const
    {
        return detail::listen(&m_notifier, context, [this, fn = std::move(fn)] { fn(m_items); });
    }

private:
    QList<T> m_items;
    ObservableNotifier m_notifier;
};

/// Calls `fn` with the new value after every change of `observable`, while `context` lives.
template <typename O, typename F>
Worker ever(const O &observable, QObject *context, F &&fn)
{
    return observable.subscribe(context, std::forward<F>(fn));
}

/// Keeps a view in step with its sources: `update` runs once on the event-loop turn after any of
/// `sources` changed, however many changes that turn brought, and never once `context` is gone or
/// the worker is disposed. The view draws its first state itself.
Worker bindView(QObject *context, std::initializer_list<const ObservableNotifier *> sources,
                std::function<void()> update);

} // namespace fw
