#pragma once

#include "base/http_response.h"
#include "base/json.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// Client of the invitation records and counters; answers are the raw JSON bodies.
class InviteApi {
public:
    static inline const QString recordsPath = QStringLiteral("/api/invite/records");
    static inline const QString statsPath = QStringLiteral("/api/invite/stats");

    /// `http` null: the client singleton.
    explicit InviteApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// {"pageNum", "pageSize", "rewardStatus"}; "rewardStatus" left out when there is no filter. A
    /// large page keeps its records as places (HttpResponse::elements): read it through
    /// HttpUtils::readBesideUi and walk the records with jsonread::forEachItem.
    QCoro::Task<HttpResponse<Json>> getRecords(int pageNum, int pageSize, std::optional<int> rewardStatus);
    /// No body, sent as a form.
    QCoro::Task<HttpResponse<Json>> getStats();

    static Json recordsBody(int pageNum, int pageSize, std::optional<int> rewardStatus);

private:
    HttpUtils &http() const;
    HttpUtils *m_http;
};
