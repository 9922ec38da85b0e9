#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// The common part of every application-server answer: {"success", "code", "message", "data"}.
struct BaseModel {
    static constexpr double successCode = 2000;

    std::optional<bool> success;
    std::optional<QString> message;
    /// Kept as a number: the server may send 2000 or 2000.0, and a fractional code must not pass
    /// for a whole one.
    std::optional<double> code;

    /// nullptr (or JSON null) = no body: success false, message "响应数据为空", code -1. Throws
    /// JsonDecodeError when the body is not an object or a member has another type.
    static BaseModel fromJson(const Json *json);
    /// {"success", "message", "code"}, absent values as null.
    Json toJson() const;

    /// The envelope made locally for an answer without body.
    static BaseModel emptyBody();
    /// What a guarded factory returns on failure: the body's "success", "message" and "code" where
    /// they have the right type, else false, `message`, -1. Never throws.
    static BaseModel fallback(const Json *body, const QString &message = QStringLiteral("数据解析失败"));

    /// code == 2000. Whether `success` true also counts is each caller's choice.
    bool isOk() const { return code && *code == successCode; }

    bool operator==(const BaseModel &) const = default;
};
