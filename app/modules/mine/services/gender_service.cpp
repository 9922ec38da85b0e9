/*
 * Fetches the complete list of gender options from one endpoint and does the grouping and
 * searching locally. The grouped and search calls both await getAllGenderOptions() first and
 * request the list anew each time, as the service keeps no copy. An empty optional means the fetch
 * or the processing failed, while an empty list is a valid result. Failures are logged here, so
 * callers see only the missing value.
 */
#include "modules/mine/services/gender_service.h"

#include "base/http_utils.h"
#include "base/model/api_response.h"
#include "framework/async.h"
#include "utils/log_utils.h"

#include <exception>

namespace {

const QString kGenderServiceTag = QStringLiteral("GenderService");

void logError(const QString &prefix, std::exception_ptr error)
{
    const QString text = fw::describeException(error);
    LogUtils::printErrorStack(prefix + text, text, kGenderServiceTag);
}

ApiResponse<Json> decodeEnvelope(const Json *body)
{
    // `data` must be an object; anything else leaves it absent.
    return ApiResponse<Json>::object(body, [](const Json &value) { return jsonread::object(value, "data"); });
}

} // namespace

// The two lists are parallel: the position of a category is also the position of its options. An
// unknown category gives an empty list.
QList<GenderOptionDto> GenderOptionsByCategory::of(const QString &category) const
{
    const qsizetype i = categories.indexOf(category);
    return i < 0 ? QList<GenderOptionDto>{} : options.at(i);
}

// Created on the first call and shared by later callers, using the common HttpUtils instance.
GenderService &GenderService::instance()
{
    static GenderService service(HttpUtils::instance());
    return service;
}

// Joins the three arrays in this fixed order, which decides the order of the full list and
// therefore of the categories and search results.
QList<GenderOptionDto> GenderService::optionsFrom(const Json &data)
{
    QList<GenderOptionDto> out;
    for (const char *key : {"traditionalGenders", "creativeGenders", "modernGenderIdentities"})
        out.append(jsonread::records<GenderOptionDto>(data, key));
    return out;
}

// Categories appear in the order first met, and options keep their order within each. Options of
// categories A, B, A give categories [A, B] with the first and third option under A and the second
// under B. Names are compared exactly, including case.
GenderOptionsByCategory GenderService::groupByCategory(const QList<GenderOptionDto> &options)
{
    GenderOptionsByCategory grouped;
    for (const GenderOptionDto &option : options) {
        qsizetype i = grouped.categories.indexOf(option.category);
        if (i < 0) {
            // Both lists grow together; appending to only one would break the shared index that
            // of() depends on.
            grouped.categories.append(option.category);
            grouped.options.append(QList<GenderOptionDto>{});
            i = grouped.categories.size() - 1;
        }
        grouped.options[i].append(option);
    }
    return grouped;
}

// Ignores case and matches a part of the name or the description. An empty keyword matches every
// option, and spaces in the keyword count because it is not trimmed.
QList<GenderOptionDto> GenderService::search(const QList<GenderOptionDto> &options, const QString &keyword)
{
    const QString needle = keyword.toLower();
    QList<GenderOptionDto> out;
    for (const GenderOptionDto &option : options) {
        if (option.name.toLower().contains(needle) || option.description.toLower().contains(needle))
            out.append(option);
    }
    return out;
}

QCoro::Task<std::optional<QList<GenderOptionDto>>> GenderService::getAllGenderOptions()
{
    std::optional<QList<GenderOptionDto>> result;
    try {
        LogUtils::printLog(kGenderServiceTag, QStringLiteral("开始获取所有性别选项"), QStringLiteral("start"));
        GetArgs<ApiResponse<Json>> args;
        args.decoder = &decodeEnvelope;
        const QString path = QStringLiteral("/api/gender/options");
        const HttpResponse<ApiResponse<Json>> response = co_await m_http.get(path, std::move(args));
        LogUtils::printLog(kGenderServiceTag,
            QStringLiteral("性别选项API响应: statusCode=")
                + (response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null")),
            QStringLiteral("status"));
        const auto &envelope = response.data;
        // A missing envelope, a success flag that is absent or false, and absent data all count as
        // a refusal, even if the HTTP status was fine.
        if (!envelope || !envelope->success.value_or(false) || !envelope->data) {
            LogUtils::printLog(kGenderServiceTag,
                QStringLiteral("性别选项获取失败: ") + (envelope ? envelope->message.value_or(QString()) : QString()),
                QStringLiteral("refused"), LogLevel::warn);
            co_return std::nullopt;
        }
        result = optionsFrom(*envelope->data);
        LogUtils::printLog(kGenderServiceTag, QStringLiteral("性别选项获取成功: %1个选项").arg(result->size()),
            QStringLiteral("done"));
    } catch (...) {
        logError(QStringLiteral("获取性别选项失败: "), std::current_exception());
        // The exception may come from the log call after the result was filled, so it is cleared
        // to report the failure consistently.
        result.reset();
    }
    co_return result;
}

QCoro::Task<std::optional<GenderOptionsByCategory>> GenderService::getGenderOptionsByCategory()
{
    const std::optional<QList<GenderOptionDto>> all = co_await getAllGenderOptions();
    // The reason was already logged by the fetch, so nothing more is written here.
    if (!all)
        co_return std::nullopt;
    try {
        GenderOptionsByCategory grouped = groupByCategory(*all);
        LogUtils::printLog(kGenderServiceTag,
            QStringLiteral("性别选项按分类整理完成: %1个分类").arg(grouped.categories.size()),
            QStringLiteral("byCategory"));
        co_return grouped;
    } catch (...) {
        logError(QStringLiteral("按分类获取性别选项失败: "), std::current_exception());
    }
    // Reached only after the catch block, as success returns from inside the try.
    co_return std::nullopt;
}

// The keyword is taken by value so that the coroutine holds its own copy, which stays valid while
// the request is suspended even if the caller's string is gone.
QCoro::Task<std::optional<QList<GenderOptionDto>>> GenderService::searchGenderOptions(QString keyword)
{
    const std::optional<QList<GenderOptionDto>> all = co_await getAllGenderOptions();
    if (!all)
        co_return std::nullopt;
    try {
        QList<GenderOptionDto> found = search(*all, keyword);
        LogUtils::printLog(kGenderServiceTag,
            QStringLiteral("搜索性别选项: %1, 结果: %2").arg(keyword).arg(found.size()), QStringLiteral("search"));
        co_return found;
    } catch (...) {
        logError(QStringLiteral("搜索性别选项失败: "), std::current_exception());
    }
    co_return std::nullopt;
}
