#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "global/services/annual_report_service.h"
#include "modules/announcement/api/announcement_api.h"
#include "modules/announcement/models/announcement.h"

#include <QDateTime>

#include <QCoroTask>

#include <optional>

/// The announcement list: pages of 10 published announcements loaded on demand, a refresh that
/// starts over, and the card of this year's annual report when the server offers it here.
/// Page loads are debounced and shared per page number; log lines use "AnnouncementController".
class AnnouncementController : public BaseController {
    Q_OBJECT
public:
    static constexpr int pageSize = 10;
    static constexpr qint64 debounceMs = 500;
    static constexpr qint64 annualReportSpacingMs = 2000;

    /// `http` null: the client singleton.
    explicit AnnouncementController(HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::ObservableList<Announcement> announcements;
    fw::Observable<int> currentPage{1};
    fw::Observable<bool> hasMore{true};
    fw::Observable<bool> showAnnualReport{false};
    fw::Observable<QString> annualReportUrl;
    fw::Observable<int> annualReportYear;

    bool isLoadingData() const { return isLoading.value(); }
    int getAnnualReportYear() const { return annualReportYear.value(); }

    void onInit() override;

    /// The next page, or the first one again when refreshing. Never throws.
    QCoro::Task<> loadAnnouncements(bool isRefresh = false);
    QCoro::Task<> loadMoreAnnouncements();
    /// Reloads from page 1 and checks the annual report, side by side.
    QCoro::Task<> refreshAnnouncements();
    /// Decides whether the annual-report card shows; at most one check per 2 s. Never throws.
    QCoro::Task<> checkAnnualReport();
    /// Opens the report, or says it is not open yet.
    QCoro::Task<> openAnnualReport();
    void navigateToDetail(const QString &id);

private:
    QCoro::Task<bool> _loadPage(bool isRefresh);
    QCoro::Task<> _runAnnualReportCheck();
    void _markAnnualReportAsViewed();
    void _hideAnnualReport() { showAnnualReport.set(false); }

    AnnouncementApi m_api;
    AnnualReportService m_annualReport;
    std::optional<QDateTime> _lastAnnualReportCheck;
};
