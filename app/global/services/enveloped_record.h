#pragma once

#include "base/http_response.h"
#include "base/json.h"
#include "base/model/api_response.h"

#include <QString>

#include <functional>
#include <optional>

/// An envelope whose record is read only from its "data" member: without one (absent or null) the
/// envelope has no record, instead of the whole body read as one.
template <class T> ApiResponse<T> decodeEnvelopedRecord(const Json *body, T (*decode)(const Json &))
{
    ApiResponse<T> r = ApiResponse<T>::fromJson(body, decode);
    if (body && body->is_object() && !jsonread::member(*body, "data"))
        r.data.reset();
    return r;
}

/// The record of an answer with status 200 and a successful envelope holding data; otherwise none,
/// with the reason logged (`what` names the call in the business-error line).
template <class T>
std::optional<T> acceptedRecord(const HttpResponse<ApiResponse<T>> &response, const QString &what,
    const std::function<void(const QString &)> &log)
{
    const int status = response.statusCode.value_or(0);
    if (status != 200) {
        log(QStringLiteral("HTTP请求失败: statusCode=%1").arg(status));
        return std::nullopt;
    }
    if (!response.data) {
        log(QStringLiteral("响应体为空"));
        return std::nullopt;
    }
    const ApiResponse<T> &envelope = *response.data;
    if (envelope.code != BaseModel::successCode || !envelope.data) {
        log(what + QStringLiteral("业务错误: code=%1, message=%2")
                       .arg(envelope.code ? QString::number(*envelope.code) : QStringLiteral("null"),
                           envelope.message.value_or(QString())));
        return std::nullopt;
    }
    return *envelope.data;
}
