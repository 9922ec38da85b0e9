#pragma once

#include "base/json.h"
#include "framework/lifecycle.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <deque>

/// Sends uncaught errors to the server's monitoring endpoint without ever blocking or failing the
/// caller. While registered it is the toolkit's error sink. One text is sent at most once a minute
/// and at most ten reports go out a minute, so an error in a loop cannot flood the server.
class ErrorReportService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 rateWindowMs = 60'000;
    static constexpr int maxReportsPerWindow = 10;

    explicit ErrorReportService(QObject *parent = nullptr);

    /// Becomes the toolkit's error sink; `onClose` restores the default one.
    void onInit() override;
    void onClose() override;

    /// Schedules the upload and returns at once. Never throws.
    void reportError(QString errorMessage, QString stackTrace);

    /// The report's JSON body.
    static Json reportBody(const QString &errorMessage, const QString &stackTrace);

private:
    bool admit(const QString &errorMessage);
    static QCoro::Task<> upload(QString errorMessage, QString stackTrace);

    QHash<QString, qint64> m_lastSentByText;
    std::deque<qint64> m_sentAtMs;
};
