#include "modules/marketing/marketing_poster_service.h"

#include "utils/sp_service.h"

#include "base/http_utils.h"
#include "framework/app_window.h"
#include "framework/navigator.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "utils/log_utils.h"

#include <QPointer>

#include <exception>

namespace {
const QString kMarketingPosterServiceTag = QStringLiteral("MarketingPosterService");

void marketingPosterServiceLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(kMarketingPosterServiceTag, message, secTag);
}

/// The poster of an answer: an envelope's object "data" with code 2000, or the body itself.
std::optional<MarketingPosterModel> posterOf(const Json *body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const Json *code = jsonread::member(*body, "code");
    if (body->contains("code") && body->contains("data")) {
        const Json *data = jsonread::member(*body, "data");
        if (!code || !code->is_number() || code->get<double>() != 2000 || !data || !data->is_object())
            return std::nullopt;
        return MarketingPosterModel::fromJson(*data);
    }
    return MarketingPosterModel::fromJson(*body);
}
} // namespace

MarketingPosterService *MarketingPosterService::to()
{
    return fw::Container::instance().tryFind<MarketingPosterService>();
}

HttpUtils &MarketingPosterService::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

bool MarketingPosterService::isDialogOpen()
{
    fw::AppWindow *window = fw::AppWindow::current();
    return window && window->modalLayer()->hasOpen();
}

QCoro::Task<std::optional<MarketingPosterModel>> MarketingPosterService::fetchLatestPoster()
{
    if (isLoading.value())
        co_return currentPoster.value();
    QPointer<MarketingPosterService> self(this);
    isLoading.set(true);
    std::optional<MarketingPosterModel> poster;
    std::exception_ptr error;
    try {
        PostArgs<std::optional<MarketingPosterModel>> args;
        args.contentType = QStringLiteral("application/x-www-form-urlencoded");
        args.decoder = posterOf;
        QString url = latestPath;
        Json body = Json::object();
        const auto response = co_await http().post<std::optional<MarketingPosterModel>>(url, body, args);
        if (response.statusCode == 200 && response.data)
            poster = *response.data;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (error)
        marketingPosterServiceLog(
            QStringLiteral("获取营销海报失败: ") + fw::describeException(error), QStringLiteral("fetch"));
    if (poster && !poster->isValid(fw::Clock::instance().now()))
        poster.reset();
    currentPoster.set(poster);
    isLoading.set(false);
    co_return poster;
}

void MarketingPosterService::resetShowingState()
{
    if (isShowingPoster.value() && !isDialogOpen())
        isShowingPoster.set(false);
}

bool MarketingPosterService::isPosterEnabled() const
{
    const SpService *sp = SpService::ready();
    return sp && sp->getBool(enabledKey, false);
}

QCoro::Task<> MarketingPosterService::setPosterEnabled(bool enabled)
{
    SpService *sp = SpService::ready();
    if (!sp)
        throw std::runtime_error("偏好存储不可用");
    const bool stored = co_await sp->setBool(enabledKey, enabled);
    if (!stored)
        throw std::runtime_error("营销海报开关保存失败");
    marketingPosterServiceLog(
        QStringLiteral("营销海报开关: ") + (enabled ? QStringLiteral("开启") : QStringLiteral("关闭")),
        QStringLiteral("enabled"));
}

bool MarketingPosterService::shouldShowPoster()
{
    if (!isPosterEnabled()) {
        marketingPosterServiceLog(QStringLiteral("营销海报已关闭，不显示"), QStringLiteral("should"));
        return false;
    }
    if (isLoading.value()) {
        marketingPosterServiceLog(QStringLiteral("正在获取海报，暂不显示"), QStringLiteral("should"));
        return false;
    }
    resetShowingState();
    if (isShowingPoster.value()) {
        marketingPosterServiceLog(QStringLiteral("海报正在显示中"), QStringLiteral("should"));
        return false;
    }
    const QDate today = fw::Clock::instance().now().date();
    if (m_shownOn && *m_shownOn == today) {
        marketingPosterServiceLog(QStringLiteral("今日已显示过海报"), QStringLiteral("should"));
        return false;
    }
    const auto &poster = currentPoster.value();
    const bool valid = poster && poster->isValid(fw::Clock::instance().now());
    marketingPosterServiceLog(
        valid ? QStringLiteral("海报有效，可以显示") : QStringLiteral("无有效海报"), QStringLiteral("should"));
    return valid;
}

void MarketingPosterService::markPosterShowing()
{
    isShowingPoster.set(true);
    m_shownOn = fw::Clock::instance().now().date();
}

void MarketingPosterService::markPosterClosed()
{
    isShowingPoster.set(false);
}
