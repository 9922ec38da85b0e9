/*
 * Counts each support check before it can throw, and records a badge count only when no failure
 * text is set.
 */
#include "support/doubles/fake_app_icon_badge.h"

#include <stdexcept>

namespace fw {

bool FakeAppIconBadge::isSupported()
{
    ++supportCalls;
    if (!supportFailure.isEmpty())
        throw std::runtime_error(supportFailure.toStdString());
    return supported;
}

void FakeAppIconBadge::setCount(int count)
{
    if (!setFailure.isEmpty())
        throw std::runtime_error(setFailure.toStdString());
    counts.append(count);
}

} // namespace fw
