#pragma once

#include <future>
#include <system_error>
#include <thread>

namespace fw {

/// A thread that prepares something of the start while the application object is built, waiting
/// part way to be told whether to go on (when that object exists, say). It runs beside the UI
/// thread's processor. Started, told and ended on the UI thread; keep the object for the process
/// (never destroyed): a process that ends without the application object's post routines still
/// holds the thread, blocked until told, and a joinable std::thread would terminate it.
class PreparationThread {
public:
    /// Runs `body` (called with the std::future<bool> of the answer to `tell`) on the thread. Once:
    /// a later call does nothing. False when no thread could be started; nothing runs then.
    template <class Body> bool start(Body body)
    {
        if (m_begun)
            return m_thread.joinable();
        m_begun = true;
        try {
            m_thread = std::thread(
                [body = std::move(body), goOn = m_goOn.get_future()]() mutable { body(std::move(goOn)); });
        } catch (const std::system_error &) {
            return false;
        }
        _keepOffTheStartersProcessor();
        return true;
    }
    bool begun() const { return m_begun; }
    /// Started and not yet ended.
    bool running() const { return m_thread.joinable(); }
    /// The first answer counts; later ones are dropped.
    void tell(bool goOn);
    /// Tells it not to go on, if nothing did yet, and waits until the thread is gone.
    void end();

private:
    void _keepOffTheStartersProcessor();

    std::thread m_thread;
    std::promise<bool> m_goOn;
    bool m_begun = false;
    bool m_told = false;
};

} // namespace fw
