#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

/// What every HttpUtils call completes with.
template <class T>
struct HttpResponse {
    /// Absent when the call failed before an answer came (or its body broke off).
    std::optional<int> statusCode;
    /// The reason phrase, or "Can not connect to server. Reason: " + the error after a transport
    /// failure.
    QString statusMessage;
    /// Response headers, names in lower case; several values of one name joined by ",".
    QMap<QString, QString> headers;
    /// The raw body.
    QByteArray body;
    /// The body decoded by the caller's decoder; absent after a transport failure.
    std::optional<T> data;

    /// Status 200 to 299.
    bool isOk() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
    QString bodyString() const { return QString::fromUtf8(body); }
};
