#pragma once

#include "base/json.h"
#include "base/model/api_response.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

/// How a guarded response factory reports a failure and what it answers instead.
struct FactoryGuard {
    QString factory;              ///< the factory's class name: the tag of its log lines
    QString errorPrefix;          ///< logged before the error text; empty: nothing is logged
    bool withStack = false;       ///< log through printErrorStack (secondary tag = factory)
    bool logBody = false;         ///< then log "原始数据: " + the body (secondary tag "raw")
    QString fallbackMessage = QStringLiteral("数据解析失败");
};

/// Logs a failure of a guarded factory as `guard` says.
void reportFactoryFailure(const FactoryGuard &guard, std::exception_ptr error, const Json *body);

/// Runs `decode(body)`; on any error (including a wrong-typed envelope member or a body that is no
/// object) reports it and returns BaseModel::fallback with `fallbackData`.
template <class T, class Decode>
ApiResponse<T> guardedDecode(const Json *body, const FactoryGuard &guard, Decode &&decode,
                             std::optional<T> fallbackData = std::nullopt)
{
    try {
        return std::forward<Decode>(decode)(body);
    } catch (...) {
        reportFactoryFailure(guard, std::current_exception(), body);
    }
    ApiResponse<T> r;
    static_cast<BaseModel &>(r) = BaseModel::fallback(body, guard.fallbackMessage);
    r.data = std::move(fallbackData);
    return r;
}
