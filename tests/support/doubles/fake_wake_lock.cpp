/*
 * Counts each call first, then fails once if failNext was set, clearing it and leaving m_enabled
 * as it was.
 */
#include "support/doubles/fake_wake_lock.h"

#include <utility>

namespace fw {

bool FakeWakeLock::enable()
{
    ++enableCalls;
    if (std::exchange(failNext, false))
        return false;
    m_enabled = true;
    return true;
}

bool FakeWakeLock::disable()
{
    ++disableCalls;
    if (std::exchange(failNext, false))
        return false;
    m_enabled = false;
    return true;
}

} // namespace fw
