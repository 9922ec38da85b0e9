/*
 * Fetches the latest poster, decides whether it may be shown now, records that it was shown and
 * reacts to a tap on it. A caller first runs fetchLatestPoster, which fills currentPoster, then
 * asks shouldShowPoster, and brackets the dialog with markPosterShowing and markPosterClosed. The
 * switch and the last shown time are read from memory first and from the preferences second. The
 * coroutines that touch members after a wait hold a QPointer to the service and stop if it was
 * destroyed meanwhile.
 */
#include "modules/marketing/marketing_poster_service.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/marketing/marketing_poster_api.h"
#include "modules/webview/web_view_page.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

#include <exception>

namespace {
const QString kTag = QStringLiteral("MarketingPosterService");

void posterLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(kTag, message, secTag);
}

/// The developer tools' own pages ("/dev", "/dev/…").
bool isDeveloperRoute(const QString &link)
{
    // The query is cut off before the comparison, so "/dev/tools?x=1" is tested as "/dev/tools"
    // and matches, while "/developer" does not because of the slash in the prefix.
    const QString path = link.section(QLatin1Char('?'), 0, 0).trimmed();
    return path == QLatin1String("/dev") || path.startsWith(QLatin1String("/dev/"));
}
} // namespace

MarketingPosterService::MarketingPosterService(HttpUtils *http, QObject *parent) : QObject(parent)
{
    if (http)
        m_ownApi = std::make_unique<MarketingPosterApi>(http);
}

MarketingPosterService::~MarketingPosterService() = default;

MarketingPosterApi &MarketingPosterService::api()
{
    return m_ownApi ? *m_ownApi : MarketingPosterApi::instance();
}

MarketingPosterService *MarketingPosterService::to()
{
    return fw::Container::instance().tryFind<MarketingPosterService>();
}

bool MarketingPosterService::isDialogOpen()
{
    fw::AppWindow *window = fw::AppWindow::current();
    return window && window->modalLayer()->hasOpen();
}

bool MarketingPosterService::isPosterEnabled() const
{
    // The memory value wins because it is set before a write starts and stays when the write
    // fails, so it is at least as recent as the stored one.
    if (m_enabledInMemory)
        return *m_enabledInMemory;
    const SpService *sp = SpService::ready();
    return sp && sp->getBool(enabledKey, false);
}

QCoro::Task<> MarketingPosterService::setPosterEnabled(bool enabled)
{
    QPointer<MarketingPosterService> self(this);
    // Set ahead of the write, so isPosterEnabled gives the new answer while the write is still
    // running.
    m_enabledInMemory = enabled;
    bool stored = false;
    // Without ready preferences `stored` stays false, and the value is kept in memory just as
    // after a failed write.
    if (SpService *sp = SpService::ready()) {
        QCoro::Task<bool> write = sp->setBool(enabledKey, enabled);
        stored = co_await std::move(write);
    }
    if (!self)
        co_return;
    // Dropping the memory copy makes the preferences the source again; on failure the copy must
    // stay, or isPosterEnabled would fall back to the old stored value.
    if (stored)
        m_enabledInMemory.reset();
    else
        posterLog(QStringLiteral("营销海报开关保存失败，本次运行沿用内存中的值"), QStringLiteral("enabled-write"));
    posterLog(QStringLiteral("营销海报开关: ") + (enabled ? QStringLiteral("开启") : QStringLiteral("关闭")),
        QStringLiteral("enabled"));
}

QCoro::Task<std::optional<MarketingPosterModel>> MarketingPosterService::fetchLatestPoster()
{
    // A second caller does not wait for the running request; it gets whatever is cached at this
    // moment, which may be none.
    if (isLoading())
        co_return currentPoster();
    QPointer<MarketingPosterService> self(this);
    isLoading.set(true);
    std::optional<MarketingPosterModel> poster;
    // The exception is carried out of the try block so that the check of `self` comes before the
    // shared code that sets the observables.
    std::exception_ptr error;
    try {
        auto call = api().getLatestPoster();
        const ApiResponse<MarketingPosterModel> response = co_await std::move(call);
        if (!self)
            co_return std::nullopt;
        // A successful answer whose poster is inactive or outside its dates matches neither
        // branch: `poster` stays empty and nothing is logged.
        if (response.success != true || !response.data)
            posterLog(
                QStringLiteral("获取营销海报失败: ") + response.message.value_or(QString()), QStringLiteral("fetch"));
        else if (response.data->isValid(fw::Clock::instance().now()))
            poster = response.data;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (error) {
        posterLog(QStringLiteral("获取营销海报失败: ") + fw::describeException(error), QStringLiteral("fetch-error"));
        poster.reset();
    }
    // The poster is set before the loading flag drops, so an observer of isLoading finds the new
    // result. A failed fetch also lands here and replaces an earlier cached poster with none.
    currentPoster.set(poster);
    isLoading.set(false);
    co_return poster;
}

void MarketingPosterService::resetShowingState()
{
    if (isShowingPoster() && !isDialogOpen()) {
        posterLog(QStringLiteral("重置营销海报显示状态（检测到异常状态）"), QStringLiteral("reset"));
        isShowingPoster.set(false);
    }
}

qint64 MarketingPosterService::lastShownMs() const
{
    if (m_shownInMemory)
        return *m_shownInMemory;
    const SpService *sp = SpService::ready();
    return sp ? sp->getInt(lastShownKey, 0) : 0;
}

bool MarketingPosterService::_isInCooldownPeriod() const
{
    const qint64 last = lastShownMs();
    // Zero means no time was stored and must not be read as a date in 1970.
    if (last == 0)
        return false;
    fw::Clock &clock = fw::Clock::instance();
    // Calendar dates are compared, not a span of 24 hours: a poster shown at 23:50 may appear
    // again at 00:05, one shown at 00:05 not before the next midnight.
    return clock.localTime(last).date() == clock.now().date();
}

// Runs the refusals in order and answers true only if none applies. It is not a pure query, since
// it clears a stale showing flag on the way.
bool MarketingPosterService::shouldShowPoster()
{
    if (!isPosterEnabled())
        return false;
    if (isLoading()) {
        posterLog(QStringLiteral("正在加载中，不显示海报"), QStringLiteral("should-loading"));
        return false;
    }
    if (isShowingPoster()) {
        if (isDialogOpen()) {
            posterLog(QStringLiteral("海报已在显示中，避免重复显示"), QStringLiteral("should-showing"));
            return false;
        }
        posterLog(QStringLiteral("检测到状态异常：isShowingPoster=true 但无 dialog，重置状态"),
            QStringLiteral("should-stale"));
        // After the reset the remaining tests still run, so a stale flag alone neither blocks nor
        // permits the poster.
        isShowingPoster.set(false);
    }
    if (_isInCooldownPeriod()) {
        posterLog(QStringLiteral("今天已显示过营销海报，上次显示时间: ")
                + jsonwrite::formatDateTime(fw::Clock::instance().localTime(lastShownMs())),
            QStringLiteral("should-cooldown"));
        return false;
    }
    const std::optional<MarketingPosterModel> &poster = currentPoster();
    // The dates are tested again because the cached poster may have expired since it was fetched.
    if (poster && poster->isValid(fw::Clock::instance().now())) {
        posterLog(QStringLiteral("满足显示条件，可以显示营销海报"), QStringLiteral("should-yes"));
        return true;
    }
    posterLog(
        QStringLiteral("无有效营销海报 - poster: ") + (poster ? QStringLiteral("存在但无效") : QStringLiteral("null")),
        QStringLiteral("should-none"));
    return false;
}

QCoro::Task<> MarketingPosterService::markPosterShowing()
{
    QPointer<MarketingPosterService> self(this);
    // The flag and the memory time are both set before the wait below, so shouldShowPoster already
    // refuses while the time is being saved.
    isShowingPoster.set(true);
    const qint64 now = fw::Clock::instance().nowMs();
    m_shownInMemory = now;
    bool stored = false;
    if (SpService *sp = SpService::ready()) {
        QCoro::Task<bool> write = sp->setInt(lastShownKey, now);
        stored = co_await std::move(write);
    }
    if (!self)
        co_return;
    if (stored)
        m_shownInMemory.reset();
    else
        posterLog(QStringLiteral("海报显示时间保存失败，本次运行沿用内存中的值"), QStringLiteral("shown-write"));
    posterLog(QStringLiteral("标记海报开始显示，已保存时间戳"), QStringLiteral("showing"));
}

void MarketingPosterService::markPosterClosed()
{
    // The shown time is left alone, so closing the poster does not lift the limit of once a day.
    isShowingPoster.set(false);
    posterLog(QStringLiteral("标记海报已关闭"), QStringLiteral("closed"));
}

QCoro::Task<> MarketingPosterService::handlePosterClick(MarketingPosterModel poster)
{
    std::exception_ptr error;
    try {
        posterLog(QStringLiteral("处理海报点击: ") + poster.posterId, QStringLiteral("click"));
        // The report is awaited before the link is opened. Its bool result is not used, so a false
        // still leads to the link, but an exception jumps to the catch and skips the navigation.
        QCoro::Task<bool> report = api().reportPosterClick(poster.posterId);
        co_await std::move(report);
        if (poster.hasLink()) {
            const QString link = poster.linkUrl;
            posterLog(QStringLiteral("跳转到: ") + link, QStringLiteral("click-link"));
            if (link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"))) {
                posterLog(QStringLiteral("使用内置浏览器打开: ") + link, QStringLiteral("click-web"));
                const QString title = poster.title;
                // The builder captures copies of the link and title, so it does not depend on this
                // coroutine's locals still existing when the page is built.
                fw::PageBuilder page
                    = [link, title](const fw::RouteContext &) -> QWidget * { return new WebViewPage(link, title); };
                fw::fireAndForget(fw::Navigator::instance().to(page, {}, {}, QStringLiteral("/web-view")),
                    QStringLiteral("MarketingPosterService.web"));
            } else if (isDeveloperRoute(link)) {
                posterLog(QStringLiteral("海报链接指向开发者页面，已忽略: ") + link, QStringLiteral("click-dev"));
            } else {
                posterLog(QStringLiteral("使用路由跳转: ") + link, QStringLiteral("click-route"));
                fw::fireAndForget(
                    fw::Navigator::instance().toNamed(link), QStringLiteral("MarketingPosterService.route"));
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        posterLog(QStringLiteral("处理海报点击异常: ") + fw::describeException(error), QStringLiteral("click-error"));
}
