#pragma once

#include <QString>

/// Where the annual report opens from the announcement list and from banners: the report's own
/// full-screen page (AnnualReportWebViewPage).
class AnnualReportOpener {
public:
    /// Host of the annual-report web site, matched as a part of a link ("ZORVIK_ANNUAL_REPORT_HOST").
    static QString reportHost();
    /// Whether `link` points at the annual-report web site.
    static bool isReportLink(const QString &link);
    /// Pushes the report page for `url` and `year`, sliding in from the right.
    static void open(const QString &url, int year);
};
