/*
 * Holds one process-wide callback that setListener replaces and notify runs synchronously; setting
 * an empty function unregisters it, after which notify returns false.
 */
#include "global/services/annual_report_viewed.h"

namespace AnnualReportViewed {

namespace {
std::function<void()> &annualReportViewedListener()
{
    static std::function<void()> listener;
    return listener;
}
} // namespace

void setListener(std::function<void()> listener)
{
    annualReportViewedListener() = std::move(listener);
}

bool notify()
{
    if (!annualReportViewedListener())
        return false;
    annualReportViewedListener()();
    return true;
}

} // namespace AnnualReportViewed
