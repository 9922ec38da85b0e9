#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/churn_stage.h"
#include "global/services/notification_plugin.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

/// One local notification per stage of inactivity inviting the user back, addressed by nickname.
/// A stage is notified at most once in a row; the history and the switch are preferences. Where
/// the notification service cannot start (this desktop) a check still records the stage as
/// notified. Failures are logged under "UserRetentionService", never thrown.
class UserRetentionService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit UserRetentionService(QObject *parent = nullptr) : QObject(parent) { }

    static UserRetentionService &to();

    /// Loads the settings and initialises the notification service.
    void onInit() override;
    QCoro::Task<> checkAndSendRetentionNotification();
    /// The text for `stage` on today's local date.
    QString generateRetentionMessage(ChurnStage stage) const;
    QCoro::Task<> setRetentionNotificationEnabled(bool enabled);
    QCoro::Task<> resetNotificationHistory();

    /// The text for `stage` on `date`, with `nickname` filled in ("同学" when empty).
    static QString retentionMessageFor(ChurnStage stage, const QDate &date, const QString &nickname);
    /// The texts of `stage` with `nickname` as N, in order (the one text of `active`).
    static QStringList retentionTexts(ChurnStage stage, const QString &nickname);
    static QString retentionTitle(ChurnStage stage);

    static constexpr int notificationId = 2001;

    fw::Observable<bool> retentionNotificationEnabled{ true };

    std::optional<QDateTime> lastNotificationTime() const { return m_lastNotificationTime; }
    std::optional<ChurnStage> lastNotifiedStage() const { return m_lastStage; }

private:
    void _loadSettings();
    void _sendNotification(ChurnStage stage);

    NotificationPlugin m_plugin{ QStringLiteral("UserRetentionService") };
    std::optional<QDateTime> m_lastNotificationTime;
    std::optional<ChurnStage> m_lastStage;
};
