#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// A one-shot result that any number of coroutines can wait for: a value or an error. Copies share
/// the same result. Waiters resume on the next turn of the event loop, never inside `complete` or
/// `fail`, so the code that settles it is never re-entered.
template <typename T>
class SharedCompletion {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    SharedCompletion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }
    /// Whether both handles share one result.
    bool sameAs(const SharedCompletion &other) const { return m_state == other.m_state; }

    /// Sets the value; false (and nothing changes) when already settled.
    bool complete(T value)
    {
        if (m_state->done)
            return false;
        m_state->value = std::move(value);
        settle();
        return true;
    }

    /// Sets the error every waiter rethrows; false when already settled.
    bool fail(std::exception_ptr error)
    {
        if (m_state->done)
            return false;
        m_state->error = std::move(error);
        settle();
        return true;
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
        T await_resume()
        {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    /// Name the awaiter in a local before `co_await` (g++ 12 mishandles awaiter temporaries).
    Awaiter awaiter() const { return Awaiter(m_state); }

    /// A task completing with the result (or rethrowing the error).
    static QCoro::Task<T> wait(SharedCompletion completion)
    {
        Awaiter awaiter(completion.m_state);
        T result = co_await awaiter;
        co_return result;
    }

private:
    void settle()
    {
        m_state->done = true;
        auto waiters = std::exchange(m_state->waiters, {});
        for (std::coroutine_handle<> waiter : waiters) {
            // The application object outlives every coroutine that waits on the UI thread.
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
        }
    }

    std::shared_ptr<State> m_state;
};
