#pragma once

// Shared by the files that make up HttpUtils (the client, one hop on the wire, the log, retries and
// sign-out codes); nothing outside app/base/http_*.cpp and their tests includes it.

#include "base/http_utils.h"
#include "utils/network_exceptions.h"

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

/// The broken connection of an answer that ended before its announced length, or none. Qt does
/// not always notice such a close itself (when the close and the last bytes arrive together on a
/// busy machine it can finish the reply without an error). A decompressed answer no longer
/// announces its length, and a HEAD, 204 or 304 answer announces one it does not send.
std::optional<SocketException> shortAnswer(const QNetworkReply &reply, qint64 received);

} // namespace httpinternal
