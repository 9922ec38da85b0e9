#pragma once

#include "framework/lifecycle.h"
#include "global/services/update_config_model.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The update check. The configuration ("/gx.json" on the web host) is fetched and logged; the
/// desktop build has no update prompt, so nothing is shown and the silent check answers false.
class UpdateService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 fetchLimitMs = 10000;
    static inline const QString configPath = QStringLiteral("/gx.json");

    /// `http` null: the client singleton.
    explicit UpdateService(HttpUtils *http = nullptr, QObject *parent = nullptr);

    /// The registered instance, or null.
    static UpdateService *to();

    /// The version name read at start-up, "" when the platform gave none.
    QString getCurrentVersion() const;
    /// Fetches and logs the configuration; shows nothing on the desktop. Never throws.
    QCoro::Task<> checkAndHandleUpdate();
    /// Whether an update prompt is needed: always false on the desktop. Never throws.
    QCoro::Task<bool> silentCheckUpdate();

    /// The configuration, or none after any failure (logged). Never throws.
    QCoro::Task<std::optional<UpdateConfigModel>> fetchConfig();

private:
    QCoro::Task<std::optional<UpdateConfigModel>> _fetch(QString url);
    HttpUtils &http() const;

    HttpUtils *m_http;
};
