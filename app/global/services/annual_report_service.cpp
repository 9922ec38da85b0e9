/*
 * Asks the server whether a year's annual report is available and fetches that report's settings.
 * Both requests first require a session with a user id and a token, and turn every failure into
 * false or none. The availability answer is decoded into a typed envelope, while the settings
 * arrive as raw JSON that is checked and converted away from the UI. No member is used after an
 * await, so the coroutines carry no guard against the service's destruction.
 */
#include "global/services/annual_report_service.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "framework/async.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"

#include <exception>

namespace {
const QString kAnnualReportServiceTag = QStringLiteral("AnnualReportService");

void annualReportServiceLog(const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kAnnualReportServiceTag, message, {}, level);
}

/// The signed-in user's id (the device's when the record has none) and token; none without a
/// token.
std::optional<std::pair<QString, QString>> session()
{
    UserManager &users = UserManager::instance();
    const QString token = users.getSessionToken();
    const QString userId = users.getUserid();
    if (token.isEmpty() || userId.isEmpty())
        return std::nullopt;
    return std::make_pair(userId, token);
}

/// A key the configuration cannot do without: absent or null is an error, as another type is.
const Json &required(const Json &json, const char *key)
{
    const Json *value = jsonread::member(json, key);
    if (!value)
        throw JsonDecodeError(std::string("annual report config: missing \"") + key + "\"");
    // The reference points into `json`, so it is valid only as long as that object is.
    return *value;
}
} // namespace

// All or nothing: a missing year, enabled flag or URL throws, and no half-filled configuration is
// returned. The two times stay as the server's text and are not parsed here.
AnnualReportConfig AnnualReportConfig::fromJson(const Json &json)
{
    jsonread::object(json, "annual report config");
    AnnualReportConfig config;
    config.year = jsonread::as<qint64>(required(json, "year"), "year");
    config.enabled = jsonread::as<bool>(required(json, "enabled"), "enabled");
    config.reportUrl = jsonread::as<QString>(required(json, "reportUrl"), "reportUrl");
    config.startTime = jsonread::optText(json, "startTime");
    config.endTime = jsonread::optText(json, "endTime");
    config.description = jsonread::optText(json, "description");
    config.displayLocation = jsonread::optText(json, "displayLocation");
    return config;
}

HttpUtils &AnnualReportService::http() const
{
    // The given client is not owned and must outlive the service and its running requests.
    return m_http ? *m_http : HttpUtils::instance();
}

QCoro::Task<bool> AnnualReportService::isAnnualReportAvailable(int year)
{
    // The session is only a gate here; its id and token are not put into the request by this
    // method.
    if (!session()) {
        annualReportServiceLog(QStringLiteral("用户未登录"));
        co_return false;
    }
    std::exception_ptr error;
    try {
        PostArgs<ApiResponse<bool>> args;
        args.decoder = [](const Json *body) { return ApiResponse<bool>::fromJson(body); };
        QString url = availablePath + QString::number(year);
        Json body = Json::object();
        const auto response = co_await http().post<ApiResponse<bool>>(url, body, args);
        // The tests run left to right, so neither optional is read while empty. A success code
        // without data still gives false.
        const bool available = response.data && response.data->code && *response.data->code == BaseModel::successCode
            && response.data->data.value_or(false);
        co_return available;
    } catch (...) {
        error = std::current_exception();
    }
    annualReportServiceLog(QStringLiteral("检查年度报告可用性失败: ") + fw::describeException(error), LogLevel::warn);
    co_return false;
}

QCoro::Task<std::optional<AnnualReportConfig>> AnnualReportService::getAnnualReportConfig(int year)
{
    const auto user = session();
    if (!user) {
        annualReportServiceLog(QStringLiteral("用户未登录"));
        co_return std::nullopt;
    }
    std::exception_ptr error;
    try {
        GetArgs<Json> args;
        // Built from the copy taken at the start, so id and token belong to the same reading of
        // the session.
        args.headers = { { QStringLiteral("userid"), user->first }, { QStringLiteral("session-token"), user->second } };
        QString url = configPath + QString::number(year);
        HttpResponse<Json> response = co_await http().get<Json>(url, args);
        // A large answer is read, and freed, beside the UI.
        auto reading = HttpUtils::readBesideUi<std::optional<AnnualReportConfig>>(
            std::move(response), [](HttpResponse<Json> answer) -> std::optional<AnnualReportConfig> {
                // The lambda captures nothing and owns the answer, so it depends on neither the
                // service nor the suspended coroutine's variables.
                if (answer.statusCode != 200 || !answer.data || !answer.data->is_object())
                    return std::nullopt;
                const Json &body = *answer.data;
                const Json *code = jsonread::member(body, "code");
                const Json *data = jsonread::member(body, "data");
                // The code must be a JSON number: 2000 and 2000.0 both pass, the text "2000" does
                // not. These rejections return none without a log line, whereas a malformed
                // configuration throws.
                if (!code || !code->is_number() || code->get<double>() != BaseModel::successCode || !data)
                    return std::nullopt;
                return AnnualReportConfig::fromJson(*data);
            });
        // Awaited inside the try, so that an exception rethrown by the await reaches the catch
        // below instead of the caller.
        co_return co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    annualReportServiceLog(QStringLiteral("获取年度报告配置失败: ") + fw::describeException(error), LogLevel::warn);
    co_return std::nullopt;
}
