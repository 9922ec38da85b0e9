/*
 * Records haptic signals in a list, or throws the injected failure instead.
 */
#include "framework/platform/haptics.h"

#include <stdexcept>

namespace fw {

void Haptics::perform(Kind kind)
{
    // Checked before the append, so a failed signal never appears in requests().
    if (!m_failure.isEmpty())
        throw std::runtime_error(m_failure.toStdString());
    m_requests.append(kind);
}

Haptics &Haptics::instance()
{
    static Haptics haptics;
    return haptics;
}

} // namespace fw
