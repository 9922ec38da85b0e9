#pragma once

#include "base/json.h"
#include "framework/lifecycle.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The server's annual-report settings of one year. Every member must have its JSON type (texts
/// may be null); another type fails the decoding.
struct AnnualReportConfig {
    qint64 year = 0;
    bool enabled = false;
    QString reportUrl;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> description;
    /// "announcement", "both" or another place.
    std::optional<QString> displayLocation;

    static AnnualReportConfig fromJson(const Json &json);
};

/// Whether an annual report is available, and its settings. Both calls need a signed-in user and
/// never throw: failures are logged under "AnnualReportService" and read as "no report".
class AnnualReportService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString availablePath = QStringLiteral("/api/annual-report/available/");
    static inline const QString configPath = QStringLiteral("/api/annual-report/config/");

    /// `http` null: the client singleton.
    explicit AnnualReportService(HttpUtils *http = nullptr, QObject *parent = nullptr) : QObject(parent), m_http(http) {}

    /// True only for an envelope with code 2000 whose data is true.
    QCoro::Task<bool> isAnnualReportAvailable(int year);
    /// The settings from a 200 answer with code 2000 and data; none otherwise.
    QCoro::Task<std::optional<AnnualReportConfig>> getAnnualReportConfig(int year);

private:
    HttpUtils &http() const;
    HttpUtils *m_http;
};
