/*
 * Keeps a count of running requests per engine; end() undoes one begin() and drops the entry at
 * zero.
 */
#include "global/services/global_tts_request_throttle.h"

void GlobalTtsRequestThrottle::end(const QString &engine)
{
    auto it = m_running.find(engine);
    if (it == m_running.end())
        return;
    if (--it.value() <= 0)
        m_running.erase(it);
}

int GlobalTtsRequestThrottle::totalRunning() const
{
    int total = 0;
    for (int n : m_running)
        total += n;
    return total;
}
