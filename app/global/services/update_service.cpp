/*
 * Fetches the update configuration from the web host and logs how it compares with the running
 * version. Both public checks go through fetchConfig, which calls _fetch for the request and the
 * decoding. _fetch reports trouble in two ways, an empty result or an exception, and fetchConfig
 * turns both into an empty result. The checks wait without owning the service, so they test that
 * it still exists before they go on.
 */
#include "global/services/update_service.h"

#include "base/outside_json.h"

#include "base/http_utils.h"
#include "config/server_config.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/services/tts/tts_time_limit.h"
#include "utils/log_utils.h"
#include "utils/network_exceptions.h"

#include <QPointer>

namespace {
const QString kUpdateServiceTag = QStringLiteral("UpdateService");

QString updateServiceBoolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

UpdateService::UpdateService(HttpUtils *http, QObject *parent) : QObject(parent), m_http(http) {}

UpdateService *UpdateService::to()
{
    return fw::Container::instance().tryFind<UpdateService>();
}

// A client given to the constructor wins over the singleton. The pointer is not owned, so that
// client must outlive the service.
HttpUtils &UpdateService::http() const
{
    return m_http ? *m_http : HttpUtils::instance();
}

QString UpdateService::getCurrentVersion() const
{
    return Global::version;
}

// Gives none for an answer that came but is of no use (a status other than 200, a blank body). It
// throws when there was no answer or the body does not decode, and leaves the logging of that to
// fetchConfig.
QCoro::Task<std::optional<UpdateConfigModel>> UpdateService::_fetch(QString base)
{
    GetArgs<Json> args;
    args.options = RequestOptions{base, false};
    // The configuration is read from the raw body below; nothing reads the parsed value.
    args.decoder = [](const Json *) { return Json(); };
    auto call = http().get<Json>(configPath, std::move(args));
    // The limit of 10000 ms covers the request; the decoding further down runs outside it.
    auto bounded = tts::withTimeLimit(std::move(call), fetchLimitMs);
    HttpResponse<Json> response = co_await bounded;
    // No status at all: the host could not be reached.
    if (!response.statusCode)
        throw std::runtime_error(response.statusMessage.toStdString());
    // The status is known to be set here, as a missing one has thrown above. A 404, for example,
    // is logged and ends as none.
    if (*response.statusCode != 200) {
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("获取更新配置失败: HTTP %1").arg(*response.statusCode),
            QStringLiteral("fetch"));
        co_return std::nullopt;
    }
    // A body of nothing but spaces or line breaks counts as empty, so it ends as none rather than
    // as a JSON error.
    if (response.body.trimmed().isEmpty()) {
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("响应数据为空"), QStringLiteral("fetch"));
        co_return std::nullopt;
    }
    LogUtils::printLog(kUpdateServiceTag, QStringLiteral("配置获取成功"), QStringLiteral("fetch"));
    // Decoded from the raw body: a text answer must not pass for a JSON string. A large one is
    // parsed, read and freed beside the UI; what the reading throws comes back here.
    auto reading = HttpUtils::readBesideUi<UpdateConfigModel>(std::move(response), [](HttpResponse<Json> answer) {
        // The view does not copy the bytes. It stays valid because this function owns the answer
        // until it returns.
        const Json parsed
            = parseOutsideJson(std::string_view(answer.body.constData(), std::size_t(answer.body.size())));
        // The parser marks bad input with a discarded value instead of throwing, so it is turned
        // into an exception here, before fromJson sees it.
        if (parsed.is_discarded())
            throw JsonDecodeError("update configuration: malformed or too deeply nested JSON");
        return UpdateConfigModel::fromJson(parsed);
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<UpdateConfigModel>> UpdateService::fetchConfig()
{
    const QString base = ServerConfig::webBaseUrl();
    LogUtils::printLog(
        kUpdateServiceTag, QStringLiteral("从远程获取更新配置: ") + base + configPath, QStringLiteral("url"));
    // Each handler fills in just the reason, and one log line after them serves all failures.
    QString error;
    try {
        auto fetch = _fetch(base);
        std::optional<UpdateConfigModel> config = co_await fetch;
        co_return config;
    } catch (const TimeoutException &) {
        // This handler has to stand before the one for std::exception, since the first match wins
        // and the general one would log the exception's own text instead.
        error = QStringLiteral("请求超时");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    LogUtils::printLog(
        kUpdateServiceTag, QStringLiteral("获取更新配置异常: ") + error, QStringLiteral("fetchError"), LogLevel::error);
    co_return std::nullopt;
}

QCoro::Task<> UpdateService::checkAndHandleUpdate()
{
    // The service can be destroyed while the request runs. The QPointer then turns null, and the
    // test after the wait ends the coroutine before it uses the object again.
    QPointer<UpdateService> self(this);
    try {
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("开始检查应用更新"), QStringLiteral("check"));
        auto fetch = fetchConfig();
        const std::optional<UpdateConfigModel> config = co_await fetch;
        if (!self)
            co_return;
        if (!config) {
            LogUtils::printLog(kUpdateServiceTag, QStringLiteral("无法获取更新配置"), QStringLiteral("checkNone"));
            co_return;
        }
        // Consecutive lines of one check: each its own secondary tag so none is throttled away.
        LogUtils::printLog(
            kUpdateServiceTag, QStringLiteral("服务器版本: ") + config->version, QStringLiteral("server"));
        LogUtils::printLog(
            kUpdateServiceTag, QStringLiteral("当前版本: ") + getCurrentVersion(), QStringLiteral("current"));
        LogUtils::printLog(kUpdateServiceTag,
            QStringLiteral("是否强制更新: ") + updateServiceBoolText(config->isForceUpdate), QStringLiteral("force"));
        // This is a fixed text: the prompt flags and download addresses in the configuration have
        // no influence on it.
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("当前平台需要更新: false"), QStringLiteral("platform"));
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("当前平台无需更新提示"), QStringLiteral("noPrompt"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("检查更新失败: ") + QString::fromUtf8(e.what()), {},
                                  QStringLiteral("UpdateService.checkAndHandleUpdate"));
    }
}

// Runs the same fetch as checkAndHandleUpdate but with fewer log lines. Each path ends in false,
// whatever the configuration says, even when isForceUpdate is set.
QCoro::Task<bool> UpdateService::silentCheckUpdate()
{
    QPointer<UpdateService> self(this);
    try {
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("静默检查更新"), QStringLiteral("silent"));
        auto fetch = fetchConfig();
        const std::optional<UpdateConfigModel> config = co_await fetch;
        if (!self)
            co_return false;
        if (!config) {
            LogUtils::printLog(kUpdateServiceTag, QStringLiteral("无法获取更新配置"), QStringLiteral("silentNone"));
            co_return false;
        }
        LogUtils::printLog(kUpdateServiceTag, QStringLiteral("当前平台无需更新提示"), QStringLiteral("silentNoPrompt"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("静默检查更新失败: ") + QString::fromUtf8(e.what()), {},
                                  QStringLiteral("UpdateService.silentCheckUpdate"));
    }
    co_return false;
}
