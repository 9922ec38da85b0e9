#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

#include <QCoroTask>

/// The app icon badge. The desktop shell shows no badge, so the count is only kept here; the
/// switch is the preference "app_badge_enabled" (default on).
class AppBadgeService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit AppBadgeService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isEnabled{true};
    fw::Observable<int> badgeCount{0};

    void onInit() override;
    QCoro::Task<> clearBadge();
    /// Desktop notifications need no permission: true. Never fails.
    QCoro::Task<bool> ensureNotificationPermission();
};
