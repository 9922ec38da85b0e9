/*
 * Recognises links to the report site by host and opens the report page through the app's
 * navigator. The host is read from the environment on each call of reportHost and is not cached.
 */
#include "modules/annual_report/annual_report_opener.h"

#include "framework/async.h"
#include "framework/navigator.h"
#include "modules/annual_report/annual_report_web_view_page.h"

QString AnnualReportOpener::reportHost()
{
    const QString configured = qEnvironmentVariable("ZORVIK_ANNUAL_REPORT_HOST");
    return configured.isEmpty() ? QStringLiteral("report.zorvik.app") : configured;
}

bool AnnualReportOpener::isReportLink(const QString &link)
{
    const QString host = reportHost();
    return !host.isEmpty() && link.contains(host, Qt::CaseInsensitive);
}

void AnnualReportOpener::open(const QString &url, int year)
{
    // Captures both values by copy, so the builder does not depend on the caller's string.
    fw::PageBuilder page = [url, year](const fw::RouteContext &) -> QWidget * {
        return new AnnualReportWebViewPage(url, year);
    };
    fw::fireAndForget(fw::Navigator::instance().to(page, {}, {}, QStringLiteral("/annual-report"), fw::Transition::Slide),
                      QStringLiteral("AnnualReportOpener.open"));
}
