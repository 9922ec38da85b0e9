#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace fw {

/// A move-only handle to a running listener (a stream subscription, a signal connection) that its
/// owner cancels when it is done. Dropping the handle does not cancel: the listener's own context
/// object still bounds its life.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    explicit Subscription(QMetaObject::Connection connection)
        : m_cancel([connection] { QObject::disconnect(connection); })
    {
    }

    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        m_cancel = std::exchange(other.m_cancel, {});
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

    bool isActive() const { return bool(m_cancel); }

    /// Stops the listener; later calls do nothing. What the cancel function throws propagates.
    void cancel()
    {
        if (auto fn = std::exchange(m_cancel, {}))
            fn();
    }

private:
    std::function<void()> m_cancel;
};

} // namespace fw
