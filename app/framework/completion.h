#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace fw {

/// A one-shot result that a coroutine can wait for: the navigator completes a pushed route's
/// result with it, the modal layer an overlay's. Copies share the same result.
///
/// The waiting coroutine resumes on the next turn of the event loop, never inside `complete`,
/// so code after `co_await navigator.toNamed(...)` cannot re-enter the navigator mid-change.
template <typename T>
class Completion {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->value.has_value(); }

    /// Sets the result; returns false (and changes nothing) when it was already set.
    bool complete(T value)
    {
        if (m_state->value)
            return false;
        m_state->value = std::move(value);
        if (auto waiter = std::exchange(m_state->waiter, {})) {
            // The application object outlives every coroutine that waits on the UI thread.
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
        }
        return true;
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
        T await_resume() { return *m_state->value; }

    private:
        std::shared_ptr<State> m_state;
    };

    Awaiter awaiter() const { return Awaiter(m_state); }

    /// A task completing with the result.
    static QCoro::Task<T> wait(Completion completion)
    {
        auto awaiter = completion.awaiter();
        co_return co_await awaiter;
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace fw
