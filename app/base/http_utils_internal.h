#pragma once

// Shared by the files that make up HttpUtils (the client, one hop on the wire, the log, retries and
// sign-out codes); nothing outside app/base/http_*.cpp includes it.

#include "base/http_utils.h"

#include <QMap>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

class QHttpMultiPart;

struct HttpUtils::Hop {
    bool answered = false;
    std::optional<int> status;
    QString reason;
    QMap<QString, QString> headers;
    QByteArray body;
    QUrl redirectTo;
    QString failure;
    std::exception_ptr error;
};

namespace httpinternal {

inline const QString tag = QStringLiteral("HttpUtils");

/// The hook that signs out on the envelope's sign-out codes (set by a higher floor at start-up).
HttpUtils::SignOutHook &signOutHook();

void httpUtilsLog(const QString &message);
bool sameName(const QString &a, const QString &b);
void removeHeader(HttpHeaders &headers, const QString &name);
std::optional<QString> headerValue(const HttpHeaders &headers, const QString &name);

/// `url` with its secret query values masked, as every log line shows it.
QString maskedUrl(const QUrl &url);

/// A fresh form for one hop: a redirect that keeps the body sends it again.
QHttpMultiPart *buildMultipart(const MultipartForm &form);

} // namespace httpinternal
