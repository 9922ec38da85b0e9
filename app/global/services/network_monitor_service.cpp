/*
 * Decides whether the app counts as connected by resolving two host names, first a public probe
 * host and then the host of Api::baseUrl. No request is sent to the server, so a positive result
 * means that both names have an address, not that the server answers. checkNetworkManually runs
 * the probes and publishes the outcome through isConnected and isChecking, while the private
 * methods only return a result and write logs.
 */
#include "global/services/network_monitor_service.h"

#include "config/api.h"
#include "config/server_config.h"
#include "framework/async.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/network_utils.h"

#include <QPointer>
#include <QUrl>

namespace {
// Each step has its own secondary tag, so the throttle of one step never swallows the next.
void networkMonitorServiceLog(const QString &step, const QString &message)
{
    LogUtils::printLog(QStringLiteral("NetworkMonitorService"), message, step);
}
} // namespace

NetworkMonitorService::NetworkMonitorService(QObject *parent) : QObject(parent) {}

NetworkMonitorService &NetworkMonitorService::to()
{
    auto &container = fw::Container::instance();
    if (auto *service = container.tryFind<NetworkMonitorService>())
        return *service;
    // The guard has to be alive while put runs, so that the service is registered for the whole
    // process.
    fw::Container::ScopedNoRoute processWide(container);
    return container.put<NetworkMonitorService>(std::make_unique<NetworkMonitorService>());
}

QCoro::Task<bool> NetworkMonitorService::checkNetworkManually()
{
    networkMonitorServiceLog(QStringLiteral("check"), QStringLiteral("手动检查网络状态"));
    // The service may be destroyed while a lookup is pending. The probes use no member, and after
    // the wait members are touched only if self is still set.
    QPointer<NetworkMonitorService> self(this);
    // Checks may overlap: with two running, the first to end lowers the count to 1 and isChecking
    // stays true until the second brings it to 0.
    ++m_running;
    isChecking.set(true);
    std::exception_ptr error;
    bool result = false;
    try {
        result = co_await _isNetworkAvailable();
    } catch (...) {
        // The exception is held back so that the count is lowered first; otherwise isChecking
        // would stay true for good.
        error = std::current_exception();
    }
    if (self) {
        if (!error && result != isConnected.value())
            isConnected.set(result);
        if (--m_running == 0)
            isChecking.set(false);
    }
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<bool> NetworkMonitorService::_isNetworkAvailable()
{
    try {
        // The server is looked up only after the public host was found, so the log separates a
        // missing network from an unreachable server. With 3000 ms for each lookup, a check waits
        // about 6 seconds at most.
        const bool online = co_await _checkInternetConnection();
        if (!online) {
            networkMonitorServiceLog(QStringLiteral("result"), QStringLiteral("基础网络不可用"));
            co_return false;
        }
        const bool serverReachable = co_await _checkServerReachability();
        if (!serverReachable) {
            networkMonitorServiceLog(QStringLiteral("result"), QStringLiteral("服务器API不可达"));
            co_return false;
        }
        co_return true;
    } catch (...) {
        networkMonitorServiceLog(QStringLiteral("result"),
            QStringLiteral("网络检测异常: ") + fw::describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<bool> NetworkMonitorService::_checkInternetConnection()
{
    try {
        const QHostInfo info = co_await NetworkUtils::lookupHost(ServerConfig::probeHost(), probeLimitMs);
        if (NetworkUtils::hasAddress(info))
            co_return true;
        networkMonitorServiceLog(QStringLiteral("internet"), QStringLiteral("基础网络检测失败: ") + info.errorString());
    } catch (...) {
        networkMonitorServiceLog(QStringLiteral("internet"),
            QStringLiteral("基础网络检测失败: ") + fw::describeException(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<bool> NetworkMonitorService::_checkServerReachability()
{
    const QString base = Api::baseUrl;
    const QString host = QUrl(base).host();
    // A base address without a scheme has no host for QUrl and ends here, without a lookup.
    if (host.isEmpty()) {
        networkMonitorServiceLog(QStringLiteral("server"), QStringLiteral("无效的服务器地址: ") + base);
        co_return false;
    }
    try {
        const QHostInfo info = co_await NetworkUtils::lookupHost(host, probeLimitMs);
        if (NetworkUtils::hasAddress(info))
            co_return true;
        networkMonitorServiceLog(QStringLiteral("server"), QStringLiteral("服务器检测结果: 不可达"));
    } catch (...) {
        networkMonitorServiceLog(QStringLiteral("server"),
            QStringLiteral("服务器连接检测失败: ") + fw::describeException(std::current_exception()));
    }
    co_return false;
}

void NetworkMonitorService::onClose()
{
    networkMonitorServiceLog(QStringLiteral("close"), QStringLiteral("网络监控已停止"));
}
