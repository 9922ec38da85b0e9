#pragma once

#include "framework/lifecycle.h"

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// Fetches the app configuration ("/api/app/config"): at most one request at a time and, unless
/// forced, at most one every 300 s (counted from the start of the last request, failed ones too).
/// It is also how a running app refreshes the signed-in user's record from the server.
class AppConfigService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 minSpacingSeconds = 300;

    /// `http` null: the client singleton.
    explicit AppConfigService(HttpUtils *http = nullptr, QObject *parent = nullptr);

    /// The registered service; throws fw::ServiceNotFound when there is none.
    static AppConfigService &to();

    /// Requests, stores and applies the configuration. Never throws.
    QCoro::Task<> requestAppConfig(bool forceRefresh = false);

    bool isRequesting() const { return m_isRequesting; }
    std::optional<QDateTime> lastRequestTime() const { return m_lastRequestTime; }

private:
    HttpUtils &httpUtils() const;

    HttpUtils *m_http;
    bool m_isRequesting = false;
    std::optional<QDateTime> m_lastRequestTime;
};
