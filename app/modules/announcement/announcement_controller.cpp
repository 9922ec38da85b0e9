/*
 * Loads the announcement list page by page and decides whether the annual-report card is shown.
 * Page loads pass through a debounce into _loadPage(), which alone moves the page cursor, the
 * list, hasMore and the loading flag. The report check is spaced by a timestamp and runs through a
 * chain of conditions that ends in either showing or hiding the card. The controller can be
 * destroyed while a request is pending, so the coroutines that use members after a wait hold a
 * QPointer and test it first.
 */
#include "modules/announcement/announcement_controller.h"

#include "config/routes.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/annual_report_viewed.h"
#include "modules/annual_report/annual_report_opener.h"
#include "utils/api_throttle_utils.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QPointer>

#include <exception>

namespace {
const QString kAnnouncementControllerTag = QStringLiteral("AnnouncementController");
const QString kLoadFailedToast = QStringLiteral("加载公告失败，请稍后重试");

void announcementControllerLog(const QString &message, const QString &secTag = {}, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kAnnouncementControllerTag, message, secTag, level);
}

QString announcementControllerBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// The year starts from the clock so that it has a value before the first report check sets it.
AnnouncementController::AnnouncementController(HttpUtils *http, QObject *parent)
    : BaseController(parent), annualReportYear(fw::Clock::instance().now().date().year()), m_api(http),
      m_annualReport(http)
{
}

// Neither the list load nor the report check is waited for. The report counts as viewed as soon as
// this controller initialises, whether or not the card is shown or opened.
void AnnouncementController::onInit()
{
    BaseController::onInit();
    fw::fireAndForget(loadAnnouncements(), QStringLiteral("AnnouncementController.loadAnnouncements"));
    _markAnnualReportAsViewed();
    fw::fireAndForget(checkAnnualReport(), QStringLiteral("AnnouncementController.checkAnnualReport"));
}

// A plain load is dropped while another is running, but a refresh goes ahead. The page number at
// the time of the call goes into the key, for example "announcements_page_3", so repeated requests
// for one page share a single load.
QCoro::Task<> AnnouncementController::loadAnnouncements(bool isRefresh)
{
    if (isLoading.value() && !isRefresh)
        co_return;
    const QString key = QStringLiteral("announcements_page_") + QString::number(currentPage.value());
    QPointer<AnnouncementController> self(this);
    ApiThrottleUtils::Request<bool> work = [self, isRefresh]() -> QCoro::Task<bool> {
        // The work may start only after the debounce delay, when the controller can already be
        // gone. The stand-alone lambda captures nothing, so its coroutine depends on no object
        // that has ended.
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->_loadPage(isRefresh);
    };
    std::exception_ptr error;
    try {
        co_await ApiThrottleUtils::debounceAndDeduplicate<bool>(key, work, debounceMs);
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        announcementControllerLog(QStringLiteral("加载公告异常: ") + fw::describeException(error),
            QStringLiteral("throttle"), LogLevel::error);
}

// The result tells whether the controller outlived the load, not whether the load succeeded: a
// failed request also ends in true.
QCoro::Task<bool> AnnouncementController::_loadPage(bool isRefresh)
{
    QPointer<AnnouncementController> self(this);
    isLoading.set(true);
    std::exception_ptr error;
    try {
        // The reset must come before the request is built, as the request reads currentPage. It
        // also empties the visible list at once, before the server answers.
        if (isRefresh) {
            currentPage.set(1);
            announcements.clear();
            hasMore.set(true);
        }
        AnnouncementPageRequest request{currentPage.value(), pageSize, QStringLiteral("published")};
        const AnnouncementApi::PageResponse response = co_await m_api.page(request);
        if (!self)
            co_return false;
        // An unusable answer leaves currentPage and hasMore as they are, so the next load asks for
        // the same page again. Only a refresh tells the user; a failed further page is just
        // logged.
        if (!AnnouncementApi::isUsable(response)) {
            announcementControllerLog(
                QStringLiteral("加载公告失败: ") + response.statusMessage, QStringLiteral("page"), LogLevel::warn);
            if (isRefresh)
                ToastUtils::showError(kLoadFailedToast);
        } else {
            // The double dereference relies on the isUsable() check above.
            const PageAnnouncementResponseDto &page = **response.data;
            QList<Announcement> items;
            items.reserve(page.records.size());
            for (const AnnouncementDto &dto : page.records)
                items.append(Announcement::fromDto(dto));
            if (isRefresh)
                announcements.set(items);
            else
                announcements.update([&](QList<Announcement> &list) { list.append(items); });
            // A full page is taken as a sign that more may follow. With 10 items the cursor moves
            // from page 1 to 2; with 7 hasMore turns false and the cursor stays. If the last page
            // is exactly full, one more request returns an empty page and ends the list.
            hasMore.set(items.size() >= pageSize);
            if (hasMore.value())
                currentPage.set(currentPage.value() + 1);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Tested again because an exception can also arrive after the controller is gone, and the code
    // below touches members.
    if (!self)
        co_return false;
    if (error) {
        LogUtils::printErrorStack(QStringLiteral("加载公告异常: ") + fw::describeException(error),
            QStringLiteral("(no stack)"), kAnnouncementControllerTag);
        if (isRefresh)
            ToastUtils::showError(kLoadFailedToast);
    }
    // Reached after success, an unusable answer and an exception alike. If the flag stayed set,
    // plain loads would be turned away from then on.
    isLoading.set(false);
    co_return true;
}

// This is where hasMore is enforced; loadAnnouncements() itself does not look at it.
QCoro::Task<> AnnouncementController::loadMoreAnnouncements()
{
    if (hasMore.value() && !isLoading.value())
        co_await loadAnnouncements();
}

QCoro::Task<> AnnouncementController::refreshAnnouncements()
{
    // A QCoro task starts running when it is called, so both are under way before the first
    // co_await. Awaiting each call directly would run them one after the other.
    QCoro::Task<> load = loadAnnouncements(true);
    QCoro::Task<> check = checkAnnualReport();
    co_await std::move(load);
    co_await std::move(check);
}

// With the last check at 0 ms, a call at 1500 ms is skipped and one at 2000 ms runs.
QCoro::Task<> AnnouncementController::checkAnnualReport()
{
    const QDateTime now = fw::Clock::instance().now();
    announcementControllerLog(QStringLiteral("checkAnnualReport 被调用: force=false, lastCheck=")
            + (_lastAnnualReportCheck ? _lastAnnualReportCheck->toString(Qt::ISODateWithMs) : QStringLiteral("null")),
        QStringLiteral("annual"));
    if (_lastAnnualReportCheck) {
        const qint64 elapsed = _lastAnnualReportCheck->msecsTo(now);
        if (elapsed < annualReportSpacingMs) {
            announcementControllerLog(QStringLiteral("跳过年度报告检查（距离上次检查太近: %1ms < %2ms）")
                                          .arg(elapsed)
                                          .arg(annualReportSpacingMs),
                QStringLiteral("annual-skip"));
            co_return;
        }
    }
    // Set before the wait, so calls arriving during a running check are spaced too, and a failed
    // check counts like a successful one. _runAnnualReportCheck() also dereferences this value and
    // must not run before it is set.
    _lastAnnualReportCheck = now;
    QPointer<AnnouncementController> self(this);
    std::exception_ptr error;
    try {
        co_await _runAnnualReportCheck();
    } catch (...) {
        error = std::current_exception();
    }
    // On failure the card is hidden, even if an earlier check had shown it.
    if (error && self) {
        announcementControllerLog(QStringLiteral("检查年度报告失败: ") + fw::describeException(error),
            QStringLiteral("annual-error"), LogLevel::warn);
        _hideAnnualReport();
    }
}

// The report must be available, have a configuration, be enabled, have a URL and be meant for this
// page. The first condition that fails hides the card and ends the check. Exceptions are left to
// checkAnnualReport().
QCoro::Task<> AnnouncementController::_runAnnualReportCheck()
{
    QPointer<AnnouncementController> self(this);
    const int year = fw::Clock::instance().now().date().year();
    announcementControllerLog(QStringLiteral(" 开始检查年度报告配置: %1 (force=false, lastCheck=%2")
                                  .arg(year)
                                  .arg(_lastAnnualReportCheck->toString(Qt::ISODateWithMs)),
        QStringLiteral("annual-start"));
    const bool available = co_await m_annualReport.isAnnualReportAvailable(year);
    if (!self)
        co_return;
    if (!available) {
        announcementControllerLog(QStringLiteral("年度报告不可用"), QStringLiteral("annual-result"));
        _hideAnnualReport();
        co_return;
    }
    const std::optional<AnnualReportConfig> config = co_await m_annualReport.getAnnualReportConfig(year);
    if (!self)
        co_return;
    if (!config) {
        announcementControllerLog(QStringLiteral("年度报告配置为空"), QStringLiteral("annual-result"));
        _hideAnnualReport();
        co_return;
    }
    // A missing location becomes the text "null", which matches neither accepted value below, so
    // the card stays hidden.
    const QString location = config->displayLocation.value_or(QStringLiteral("null"));
    announcementControllerLog(QStringLiteral("年度报告配置: enabled=%1, displayLocation=%2, reportUrl=%3")
                                  .arg(announcementControllerBoolText(config->enabled), location, config->reportUrl),
        QStringLiteral("annual-config"));
    if (!config->enabled) {
        announcementControllerLog(QStringLiteral("年度报告未启用"), QStringLiteral("annual-result"));
        _hideAnnualReport();
        co_return;
    }
    if (config->reportUrl.isEmpty()) {
        announcementControllerLog(QStringLiteral("年度报告URL为空"), QStringLiteral("annual-result"));
        _hideAnnualReport();
        co_return;
    }
    const bool shouldShow = location == QLatin1String("announcement") || location == QLatin1String("both");
    announcementControllerLog(QStringLiteral("检查显示条件: displayLocation=%1, shouldShow=%2")
                                  .arg(location, announcementControllerBoolText(shouldShow)),
        QStringLiteral("annual-decision"));
    if (!shouldShow) {
        announcementControllerLog(
            QStringLiteral("年度报告不在公告页显示: displayLocation=") + location, QStringLiteral("annual-result"));
        _hideAnnualReport();
        co_return;
    }
    // URL and year are set before the flag, so whoever reacts to showAnnualReport already finds
    // the matching data.
    annualReportUrl.set(config->reportUrl);
    annualReportYear.set(year);
    showAnnualReport.set(true);
    announcementControllerLog(
        QStringLiteral("✅ 年度报告已显示: %1, showAnnualReport=true, url=%1, year=%2").arg(config->reportUrl).arg(year),
        QStringLiteral("annual-result"));
}

// The mark is kept per year, under a key such as "annual_report_viewed_2025", so a new year starts
// unviewed. Storing and notifying have separate try blocks: a failure to store does not keep the
// notification from going out.
void AnnouncementController::_markAnnualReportAsViewed()
{
    try {
        const int year = fw::Clock::instance().now().date().year();
        if (SpService *sp = SpService::ready())
            fw::fireAndForget(sp->setBool(QStringLiteral("annual_report_viewed_") + QString::number(year), true),
                              QStringLiteral("AnnouncementController._markAnnualReportAsViewed"));
        announcementControllerLog(
            QStringLiteral("年度报告已标记为已查看: ") + QString::number(year), QStringLiteral("annual-viewed"));
    } catch (...) {
        announcementControllerLog(
            QStringLiteral("标记年度报告已查看失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("annual-viewed"), LogLevel::warn);
    }
    // The personal centre re-checks its badge.
    try {
        AnnualReportViewed::notify();
    } catch (...) {
        announcementControllerLog(
            QStringLiteral("通知MineController失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("annual-viewed"), LogLevel::warn);
    }
}

QCoro::Task<> AnnouncementController::openAnnualReport()
{
    try {
        // Both are tested because hiding the card clears only the flag and leaves the last URL in
        // place.
        if (showAnnualReport.value() && !annualReportUrl.value().isEmpty()) {
            AnnualReportOpener::open(annualReportUrl.value(), annualReportYear.value());
            co_return;
        }
        ToastUtils::showInfo(QStringLiteral("年度报告暂未开放"));
    } catch (...) {
        announcementControllerLog(
            QStringLiteral("打开年度报告失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("annual-open"), LogLevel::warn);
        ToastUtils::showError(QStringLiteral("打开年度报告失败"));
    }
}

// Does not wait for the navigation; the task runs on its own under the given tag.
void AnnouncementController::navigateToDetail(const QString &id)
{
    fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::announcementDetailWithId(id)),
                      QStringLiteral("AnnouncementController.navigateToDetail"));
}
