#pragma once

#include "framework/lifecycle.h"
#include "global/services/churn_stage.h"

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <optional>

/// When the user was last active and last opened the app (preferences "last_active_time" and
/// "last_app_open_time", ms since the epoch, 0 = never), and how long ago that was as a
/// `ChurnStage`. Failures are logged under "UserActivityTracker", never thrown.
class UserActivityTracker : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit UserActivityTracker(QObject *parent = nullptr) : QObject(parent) {}

    static UserActivityTracker &to();

    /// Loads the stored times (synchronous: the store is read from memory).
    void onInit() override;
    /// The user is active now.
    QCoro::Task<> recordActivity();
    /// Whole days since the last activity; 0 when none is known.
    int getDaysSinceLastActive() const;
    ChurnStage getChurnStage() const;
    QCoro::Task<> clearActivityData();

    std::optional<QDateTime> lastActiveTime() const { return m_lastActiveTime; }
    std::optional<QDateTime> lastAppOpenTime() const { return m_lastAppOpenTime; }

private:
    std::optional<QDateTime> m_lastActiveTime;
    std::optional<QDateTime> m_lastAppOpenTime;
};
