/*
 * Loads one announcement into observable fields and opens the web view or photo browser for the
 * page's taps. load() awaits the request, checks that the controller still exists, fills the
 * fields, clears the loading flag and then marks the announcement read. The fields come before the
 * flag because the page rereads them when the flag changes.
 */
#include "modules/announcement/detail/announcement_detail_controller.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/services/announcement_service.h"
#include "modules/webview/web_view_page.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/photo_browser.h"

#include <QPointer>
#include <QUrl>

#include <exception>
#include <optional>

namespace {

const QString kAnnouncementDetailControllerTag = QStringLiteral("AnnouncementDetailPage");

// The builder copies url and title, since the navigator may call it after this function has
// returned.
void announcementDetailOpenWebView(const QString &url, const QString &title, const QString &where)
{
    fw::PageBuilder page = [url, title](const fw::RouteContext &) -> QWidget * { return new WebViewPage(url, title); };
    fw::fireAndForget(
        fw::Navigator::instance().to(page, {}, {}, QStringLiteral("/webview"), fw::Transition::Slide), where);
}

} // namespace

AnnouncementDetailController::AnnouncementDetailController(HttpUtils *http, QObject *parent)
    : BaseController(parent), m_api(http)
{
}

QString AnnouncementDetailController::customerServiceUrl()
{
    // A variable that is set but empty counts as unset.
    const QString configured = qEnvironmentVariable("ZORVIK_CUSTOMER_SERVICE_URL");
    return configured.isEmpty() ? QStringLiteral("https://www.zorvik.app/kefu") : configured;
}

// The id is taken by value so that it lives in the coroutine across both awaits.
QCoro::Task<> AnnouncementDetailController::load(QString id)
{
    // Clearing the flag lets the page leave its loader although no request is sent.
    if (id.isEmpty()) {
        isLoadingDetail.set(false);
        co_return;
    }
    // The controller may be destroyed while the request is running, so this guard is tested before
    // any member is used again.
    QPointer<AnnouncementDetailController> self(this);
    std::optional<AnnouncementDto> record;
    // A failure is kept until after that test, so success and error both pass through it.
    std::exception_ptr error;
    try {
        QCoro::Task<AnnouncementApi::DetailResponse> asking = m_api.detail(id);
        const AnnouncementApi::DetailResponse response = co_await asking;
        if (response.isOk() && response.data && *response.data)
            record = **response.data;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        LogUtils::printLog(kAnnouncementDetailControllerTag,
            QStringLiteral("加载公告失败: ") + fw::describeException(error), QStringLiteral("load"), LogLevel::warn);
    if (record) {
        announcementTitle.set(record->title);
        createdAt.set(record->createdAt);
        content.set(record->content);
    }
    isLoadingDetail.set(false);
    if (!record)
        co_return;
    if (auto *service = fw::Container::instance().tryFind<AnnouncementService>()) {
        // What follows this await uses just the coroutine's own id and a file constant, so the
        // controller may be gone by then.
        QCoro::Task<> marking = service->markAsRead(id);
        co_await marking;
        LogUtils::printLog(kAnnouncementDetailControllerTag,
            QStringLiteral("公告 ") + id + QStringLiteral(" 已标记为已读"), QStringLiteral("read"));
    }
}

bool AnnouncementDetailController::openLink(const QString &url)
{
    LogUtils::printLog(
        kAnnouncementDetailControllerTag, QStringLiteral("打开链接: ") + url, QStringLiteral("open-link"));
    // The Markdown view passes only web links; a second look here keeps local files and scripts
    // out of the web view whoever calls.
    const QString scheme = QUrl(url).scheme().toLower();
    // A link without a scheme, such as "docs/a.html", is refused as well.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        LogUtils::printLog(kAnnouncementDetailControllerTag, QStringLiteral("拒绝打开链接: ") + url,
            QStringLiteral("open-link"), LogLevel::warn);
        return false;
    }
    // True means that navigation was started; the call does not wait for the web page to load or
    // close.
    try {
        announcementDetailOpenWebView(
            url, QStringLiteral("链接详情"), QStringLiteral("AnnouncementDetailController.openLink"));
        return true;
    } catch (...) {
        const QString error = fw::describeException(std::current_exception());
        ToastUtils::showError(QStringLiteral("打开链接失败: ") + FailureText::forError(std::current_exception()));
        LogUtils::printLog(kAnnouncementDetailControllerTag, QStringLiteral("打开链接异常: ") + error,
            QStringLiteral("open-link"), LogLevel::warn);
        return false;
    }
}

void AnnouncementDetailController::openImage(const QString &url)
{
    QList<PhotoItem> items{ PhotoItem{ url, QString() } };
    fw::fireAndForget(PhotoBrowser::open(items, 0), QStringLiteral("AnnouncementDetailController.openImage"));
}

void AnnouncementDetailController::openCustomerService()
{
    announcementDetailOpenWebView(customerServiceUrl(), QStringLiteral("联系客服"),
        QStringLiteral("AnnouncementDetailController.openCustomerService"));
}
