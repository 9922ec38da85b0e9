#pragma once

#include "base/model/api_response.h"
#include "modules/marketing/marketing_poster_model.h"

#include <QString>

#include <QCoroTask>

class HttpUtils;

/// The server side of the promotion poster. Neither call throws: every failure is an envelope
/// with `success` false (or a false click report), logged under "MarketingPosterApi".
class MarketingPosterApi {
public:
    static inline const QString latestPath = QStringLiteral("/api/marketing/posterLatest");
    static inline const QString clickPath = QStringLiteral("/api/marketing/posterClick");

    /// The process-wide client, made on first use.
    static MarketingPosterApi &instance();
    /// `http` null: the client singleton.
    explicit MarketingPosterApi(HttpUtils *http = nullptr) : m_http(http) { }

    QCoro::Task<ApiResponse<MarketingPosterModel>> getLatestPoster();
    QCoro::Task<bool> reportPosterClick(QString posterId);

    /// The envelope of an answer with `status` and `body` (nullptr: none).
    static ApiResponse<MarketingPosterModel> latestFrom(std::optional<int> status, const Json *body);

private:
    HttpUtils &http() const;
    HttpUtils *m_http;
};
