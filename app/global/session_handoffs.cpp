/*
 * Keeps two tables of callbacks keyed by step name: handlers that run at once and handlers that
 * are awaited. `run` looks a plain step up and calls it, while `asyncHandler` only hands the
 * callback out and leaves the call to its caller. The tables carry no lock.
 */
#include "global/session_handoffs.h"

SessionHandoffRegistry &SessionHandoffRegistry::instance()
{
    static SessionHandoffRegistry registry;
    return registry;
}

void SessionHandoffRegistry::registerStep(const QString &step, Handler handler)
{
    m_handlers.insert(step, std::move(handler));
}

void SessionHandoffRegistry::registerAsyncStep(const QString &step, AsyncHandler handler)
{
    m_asyncHandlers.insert(step, std::move(handler));
}

void SessionHandoffRegistry::unregisterStep(const QString &step)
{
    m_handlers.remove(step);
    m_asyncHandlers.remove(step);
}

bool SessionHandoffRegistry::hasStep(const QString &step) const
{
    return m_handlers.contains(step) || m_asyncHandlers.contains(step);
}

void SessionHandoffRegistry::clear()
{
    m_handlers.clear();
    m_asyncHandlers.clear();
}

bool SessionHandoffRegistry::run(const QString &step, const QString &userId) const
{
    const auto found = m_handlers.constFind(step);
    // A registered but empty std::function counts as no handler, since calling it would throw
    // std::bad_function_call.
    if (found == m_handlers.constEnd() || !*found)
        return false;
    // A copy: the handler may delete the object that registered it, or register again.
    const Handler handler = *found;
    return handler(userId);
}

std::optional<SessionHandoffRegistry::AsyncHandler> SessionHandoffRegistry::asyncHandler(const QString &step) const
{
    const auto found = m_asyncHandlers.constFind(step);
    if (found == m_asyncHandlers.constEnd() || !*found)
        return std::nullopt;
    // Returned by value, so the caller's handler survives a later `clear` or new registration.
    return *found;
}
