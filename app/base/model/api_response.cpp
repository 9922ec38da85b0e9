/*
 * Turns failures caught while envelopes are decoded or encoded into log lines. The callers are the
 * catch blocks of the ApiResponse templates, which pass std::current_exception(); the helpers
 * rethrow or describe it to recover its text and type. JSON from the server goes through
 * maskedDump, so secret members are masked and huge bodies cut.
 */
#include "base/model/api_response.h"

#include "base/log_mask.h"
#include "framework/async.h"
#include "utils/log_utils.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace envelopelog {

QString stackOf(std::exception_ptr error)
{
    try {
        // Rethrowing is the only portable way to reach the object behind an exception_ptr. A null
        // pointer throws nothing and falls through to the last return.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        int status = 0;
        // __cxa_demangle returns a malloc'd buffer, hence std::free as deleter; on failure the raw
        // type name is used.
        std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                     std::free);
        return QStringLiteral("thrown as ") + QString::fromUtf8(status == 0 && name ? name.get() : typeid(e).name());
    } catch (...) {
    }
    return QStringLiteral("thrown as a non-standard exception");
}

QString errorText(std::exception_ptr error)
{
    return fw::describeException(error);
}

void decodeFailed(std::exception_ptr error, const Json &envelope)
{
    LogUtils::printErrorStack(QStringLiteral("ApiResponse.fromJson 解析失败: ") + errorText(error), stackOf(error),
                              QStringLiteral("ApiResponse"));
    LogUtils::printLog(QStringLiteral("ApiResponse"), QStringLiteral("原始数据: ") + maskedDump(envelope), {},
                       LogLevel::error);
}

void listItemFailed(std::exception_ptr error, const Json &item)
{
    LogUtils::printLog(QStringLiteral("ApiResponse.list"),
                       QStringLiteral("解析列表项失败: ") + errorText(error) + QStringLiteral(", item: ") + maskedDump(item),
                       {}, LogLevel::error);
}

void listAbandoned(qsizetype badItems, qsizetype skipped)
{
    // With 1000 items whose first 100 fail, this logs 100 failed and 900 unread.
    LogUtils::printLog(QStringLiteral("ApiResponse.list"),
        QStringLiteral("列表项解析失败过多: %1 项失败，其余 %2 项未解析").arg(badItems).arg(skipped), {},
        LogLevel::error);
}

void serializeFailed(std::exception_ptr error)
{
    LogUtils::printErrorStack(QStringLiteral("序列化 data 失败: ") + errorText(error), stackOf(error),
                              QStringLiteral("ApiResponse.toJson"));
}

} // namespace envelopelog
