/*
 * Handles what follows an unsatisfactory answer, in two separate coroutines. _retryAfterWait sends
 * nothing itself: it returns true once the network check and a growing delay are over, and the
 * caller may then repeat the request. _onEnvelopeCode reacts to certain codes by running the
 * sign-out hook and then moving to "/login". Neither lets a failed check or a failed sign-out
 * escape as an exception.
 */
#include "base/http_utils.h"

#include "base/http_utils_internal.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "utils/log_utils.h"
#include "utils/network_utils.h"

#include <QPointer>

// What the client does after an answer: wait and try again while the network is there, and sign
// out on the envelope's sign-out codes.

QCoro::Task<bool> HttpUtils::_retryAfterWait(QString url, std::optional<int> status, QString statusText, int retryCount)
{
    if (retryCount >= maxRetries) {
        httpinternal::httpUtilsLog(QStringLiteral("达到最大重试次数 %1，停止重试: %2").arg(retryCount).arg(url));
        co_return false;
    }
    // Refused credentials would be refused again. An absent status equals neither number, so a
    // transport failure goes on to the network check.
    if (status == 401 || status == 403)
        co_return false;
    // The app's end releases the client while a call waits here: no retry goes out of a client
    // that is gone.
    const QPointer<HttpUtils> self(this);
    const bool online = co_await _checkNetworkConnectivity();
    if (!self)
        co_return false;
    if (!online) {
        httpinternal::httpUtilsLog(QStringLiteral("网络不可用，停止重试: ") + url);
        co_return false;
    }
    // The delay grows with the retries already made: retryCount 0 waits 2 seconds, 1 waits 4, 2
    // waits 6.
    const int seconds = (retryCount + 1) * 2;
    httpinternal::httpUtilsLog(QStringLiteral("第 %1 次重试，延迟 %2 秒: %3，状态码: %4，错误: %5")
                                   .arg(retryCount + 1)
                                   .arg(seconds)
                                   .arg(url, status ? QString::number(*status) : QStringLiteral("null"), statusText));
    co_await fw::Clock::instance().sleep(qint64(seconds) * 1000);
    // Checked once more, because the client can also be destroyed during the sleep.
    co_return !self.isNull();
}

// A probe that is set replaces the host lookup entirely. Otherwise the network counts as present
// when the probe host resolves to an address; an exception from either way counts as offline.
QCoro::Task<bool> HttpUtils::_checkNetworkConnectivity()
{
    QString failure;
    try {
        if (m_probe) {
            auto probe = m_probe();
            co_return co_await std::move(probe);
        }
        const QHostInfo info = co_await NetworkUtils::lookupHost(ServerConfig::probeHost());
        if (NetworkUtils::hasAddress(info))
            co_return true;
        failure = info.error() != QHostInfo::NoError ? info.errorString() : QStringLiteral("no address");
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    httpinternal::httpUtilsLog(QStringLiteral("网络连接检测失败: ") + failure);
    co_return false;
}

// Codes other than these three return at once, so it can be called for every envelope.
QCoro::Task<> HttpUtils::_onEnvelopeCode(double code)
{
    if (code != 2001 && code != 2002 && code != 2004)
        co_return;
    const SignOutHook hook = httpinternal::signOutHook();
    // The sign-out that is running already ends on "/login".
    if (hook.isSigningOut && hook.isSigningOut())
        co_return;
    bool reached = false;
    std::exception_ptr failure;
    if (hook.signOut) {
        try {
            QCoro::Task<bool> signingOut = hook.signOut();
            reached = co_await std::move(signingOut);
        } catch (...) {
            failure = std::current_exception();
            // Marks the sign-out as reached although it threw: the failure is logged and the user
            // still goes to "/login".
            reached = true;
        }
    }
    if (failure)
        LogUtils::printLog(httpinternal::tag, QStringLiteral("退出登录失败: ") + fw::describeException(failure),
            QStringLiteral("signOut"));
    else if (!reached)
        LogUtils::printLog(
            httpinternal::tag, QStringLiteral("AuthService 未注册，跳过退出登录"), QStringLiteral("signOut"));
    fw::Navigator &navigator = fw::Navigator::instance();
    // Skipped only when "/login" is the sole page. With other pages beneath it the stack is still
    // replaced.
    if (navigator.stackNames() == QStringList{ QStringLiteral("/login") })
        co_return;
    // Not awaited, so the caller goes on without waiting for the navigation.
    fw::fireAndForget(navigator.offAllNamed(QStringLiteral("/login")), QStringLiteral("HttpUtils.signOut"));
}
