#pragma once

#include <functional>

/// Tells the personal centre, which sits above the announcements, that the annual report was
/// marked viewed, so it re-checks its badge. The personal centre's controller listens while it exists.
namespace AnnualReportViewed {

void setListener(std::function<void()> listener);
/// False when nobody listens.
bool notify();

} // namespace AnnualReportViewed
