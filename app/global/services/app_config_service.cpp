/*
 * Posts an empty request for the configuration, hands the result to ConfigManager and, if the
 * reply carries a user record, passes that to UserManager. The in-flight flag and the start time
 * are checked and set before the first wait, so overlapping calls on the same thread return early.
 * The session token is taken before sending and compared on return, so one user's reply cannot
 * overwrite the record of another who signed in meanwhile.
 */
#include "global/services/app_config_service.h"

#include "base/api/model_factories.h"
#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "global/services/config_manager.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"

#include <QPointer>

namespace {
const QString kAppConfigServiceTag = QStringLiteral("AppConfigService");

void appConfigServiceLog(const QString &message, const char *step)
{
    LogUtils::printLog(kAppConfigServiceTag, message, QString::fromLatin1(step));
}

/// The session a request was sent for: the token, while someone is signed in.
QString signedInSession()
{
    // Empty only when a registered AuthService reports nobody signed in; without that service the
    // stored token is used as it is.
    if (auto *auth = fw::Container::instance().tryFind<AuthService>(); auth && !auth->isLoggedInValue())
        return {};
    return UserManager::instance().getSessionToken();
}
} // namespace

AppConfigService::AppConfigService(HttpUtils *http, QObject *parent) : QObject(parent), m_http(http) {}

AppConfigService &AppConfigService::to()
{
    return fw::Container::instance().find<AppConfigService>();
}

HttpUtils &AppConfigService::httpUtils() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<> AppConfigService::requestAppConfig(bool forceRefresh)
{
    // Checked before forceRefresh is looked at, so even a forced call gives way to a running
    // request.
    if (m_isRequesting) {
        appConfigServiceLog(QStringLiteral("已有请求在进行中，跳过重复请求"), "inFlight");
        co_return;
    }
    const QDateTime now = fw::Clock::instance().now();
    if (!forceRefresh && m_lastRequestTime) {
        // Whole seconds, rounded down: 299,900 ms gives 299 and is skipped, while 300,000 ms gives
        // 300 and goes through.
        const qint64 elapsed = m_lastRequestTime->msecsTo(now) / 1000;
        if (elapsed < minSpacingSeconds) {
            appConfigServiceLog(QStringLiteral("距离上次请求仅%1秒，使用缓存数据").arg(elapsed), "spacing");
            co_return;
        }
    }
    m_isRequesting = true;
    // Stamped at the start, so a request that fails also holds back unforced calls.
    m_lastRequestTime = now;
    QPointer<AppConfigService> self(this);
    const QString sessionAtStart = signedInSession();

    std::exception_ptr error;
    try {
        PostArgs<ApiResponse<ConfigBean>> args;
        args.decoder = &AppConfigModelFactory::fromJson;
        const Json body = Json::object();
        QCoro::Task<HttpResponse<ApiResponse<ConfigBean>>> request =
            httpUtils().post<ApiResponse<ConfigBean>>(QStringLiteral("/api/app/config"), body, std::move(args));
        HttpResponse<ApiResponse<ConfigBean>> response = co_await std::move(request);
        if (!self)
            co_return;
        const std::optional<ApiResponse<ConfigBean>> &envelope = response.data;
        if (envelope && envelope->isOk()) {
            if (envelope->data) {
                // Applied whatever the session, unlike the user record below, which needs the same
                // non-empty token before and after.
                ConfigManager::instance().updateConfig(*envelope->data);
                if (const std::optional<UserDto> &dto = envelope->data->userDto) {
                    // A renewed token or user fields belong to the session that asked for them.
                    if (!sessionAtStart.isEmpty() && signedInSession() == sessionAtStart) {
                        QCoro::Task<> update = UserManager::instance().updateUserInfoFromUserDto(*dto);
                        co_await std::move(update);
                        if (!self)
                            co_return;
                        appConfigServiceLog(QStringLiteral("已更新用户信息并保存到本地存储"), "userDto");
                    } else {
                        appConfigServiceLog(QStringLiteral("登录状态已变化，忽略返回的用户信息"), "userDto");
                    }
                }
            }
        } else {
            // Fifteen significant digits print a whole-number code without a fraction, so 401
            // appears as "401"; a missing reply or code prints "null".
            const QString code = envelope && envelope->code ? QString::number(*envelope->code, 'g', 15)
                                                            : QStringLiteral("null");
            appConfigServiceLog(QStringLiteral("appConfig请求失败: code=") + code, "failed");
        }
    } catch (...) {
        // Caught here so that a failed request still reaches the line that clears the in-flight
        // flag.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        appConfigServiceLog(QStringLiteral("请求AppConfig异常: ") + fw::describeException(error), "error");
    // Success, refusal and exception all arrive here. The exits that skip it are those where the
    // service has been deleted; any other early return would block later requests for good.
    m_isRequesting = false;
}
