#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

/// The number of words waiting for review as a badge on the application icon, where the device
/// has icon badges, the switch (preference "badgeEnabled", default on) is on and notifications
/// are permitted. This desktop has no icon badge: every update logs that and only the switch is
/// stored. Failures are logged under "AppBadgeService", never thrown.
class AppBadgeService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit AppBadgeService(QObject *parent = nullptr) : QObject(parent) {}

    static AppBadgeService &to();

    /// Loads the switch.
    void onInit() override;

    QCoro::Task<> updateBadge(int count, bool silentUpdate = false);
    /// `perWordbook` (wordbook title → count) is accepted for callers that have it; unused here.
    QCoro::Task<> setReviewWordsCount(int count, bool silentUpdate, QMap<QString, int> perWordbook = {});
    QCoro::Task<> clearBadge();
    QCoro::Task<> setBadgeEnabled(bool enabled);
    /// Requests the permission at most once per process; later calls only read the status.
    QCoro::Task<bool> ensureNotificationPermission();

    fw::Observable<bool> badgeEnabled{true};
    fw::Observable<int> badgeCount{0};

private:
    bool _isSupported();

    bool m_supported = false;
    bool m_supportAsked = false;
    bool m_permissionAsked = false;
};
