#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/notification_plugin.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

/// The daily study reminder: one local notification repeating every day at the chosen time, with
/// a playful text picked by the date, and a test reminder on request. The switch and the time are
/// preferences; the schedule itself lives in the platform's notification service. Where that
/// service cannot start (this desktop) the settings are still stored and nothing is shown.
/// No operation fails towards its caller: failures are logged under "StudyReminderService".
class StudyReminderService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit StudyReminderService(QObject *parent = nullptr) : QObject(parent) { }

    static StudyReminderService &to();

    /// Loads the settings and reschedules an enabled reminder (not awaited by the container).
    void onInit() override;
    /// The body of `onInit`, awaitable for tests and callers that need it done.
    QCoro::Task<> initialize();

    QCoro::Task<> setReminderEnabled(bool enabled);
    /// Out-of-range values change nothing.
    QCoro::Task<> setReminderTime(int hour, int minute);
    /// (Re)schedules or cancels the daily reminder by `reminderEnabled`.
    QCoro::Task<> scheduleReminder();
    /// Shows one reminder now.
    QCoro::Task<> sendTestReminder();
    QCoro::Task<bool> ensureNotificationPermission();

    /// The text of the day for the local date `date`.
    static QString reminderTextFor(const QDate &date);
    /// (Y × 10000 + M × 100 + D) mod `count`: the daily pick shared with the retention texts.
    static int dailyIndex(const QDate &date, int count);
    static const QStringList &reminderTexts();

    /// Identifier of the repeating reminder and of the test reminder in the notification service.
    static constexpr int dailyNotificationId = 1001;
    static constexpr int testNotificationId = 1002;

    fw::Observable<bool> reminderEnabled{ false };
    fw::Observable<int> reminderHour{ 20 };
    fw::Observable<int> reminderMinute{ 0 };

private:
    void _loadSettings();
    QCoro::Task<> _saveSettings();
    NotificationPlugin m_plugin{ QStringLiteral("StudyReminderService") };
};
