#pragma once

#include "framework/clock.h"

#include <QObject>

#include <functional>
#include <memory>

/// A repeating or one-shot timer on the process clock (so tests drive it with a ManualClock).
/// Stopping it, or its destruction, drops every call still due.
class WalkmanTicker {
public:
    WalkmanTicker() = default;
    WalkmanTicker(const WalkmanTicker &) = delete;
    WalkmanTicker &operator=(const WalkmanTicker &) = delete;

    void start(qint64 intervalMs, bool repeat, std::function<void()> fn)
    {
        stop();
        m_scope = std::make_unique<QObject>();
        m_interval = intervalMs;
        m_repeat = repeat;
        m_fn = std::move(fn);
        _arm();
    }
    void stop() { m_scope.reset(); }
    bool isActive() const { return bool(m_scope); }

private:
    void _arm()
    {
        QObject *scope = m_scope.get();
        fw::Clock::instance().singleShot(m_interval, scope, [this, scope] {
            if (m_scope.get() != scope)
                return;
            if (m_repeat)
                _arm();
            else
                m_scope.release()->deleteLater();
            std::function<void()> fn = m_fn;
            fn();
        });
    }

    std::unique_ptr<QObject> m_scope;
    qint64 m_interval = 0;
    bool m_repeat = false;
    std::function<void()> m_fn;
};
