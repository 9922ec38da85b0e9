#pragma once

#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/app_icon_badge.h"
#include "framework/platform/local_notifications.h"
#include "framework/platform/notification_permission.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/app_services.h"
#include "support/doubles/fake_app_icon_badge.h"
#include "support/doubles/fake_local_notifications.h"
#include "support/doubles/fake_notification_permission.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <optional>

/// A fresh data folder and preferences store, a manual clock on UTC+8, working fake notification,
/// permission and badge layers (a test may fall back to the desktop layers), and a log capture.
class RemindersTest : public testsupport::AppHarness {
protected:
    static constexpr int kOffset = 8 * 3600;

    void SetUp() override
    {
        home = testenv::freshZorvikHome();
        fw::Container::instance().reset();
        UserManager::resetInstance();
        useManualClock(msAt(QStringLiteral("2025-03-07T09:00:00+08:00"))).setUtcOffsetSeconds(kOffset);
        atTearDown([] {
            fw::Container::instance().reset();
            UserManager::resetInstance();
        });
        prefs = &startPrefs();
        fw::LocalNotifications::setInstance(&notifications);
        fw::NotificationPermission::setInstance(&permission);
        fw::AppIconBadge::setInstance(&badge);
        atTearDown([this] { useDesktopLayers(); });
        log.emplace();
        atTearDown([this] { log.reset(); });
    }

    /// The desktop's own layers: no notification service, no icon badge, permission granted.
    void useDesktopLayers()
    {
        fw::LocalNotifications::setInstance(nullptr);
        fw::NotificationPermission::setInstance(nullptr);
        fw::AppIconBadge::setInstance(nullptr);
    }

    static qint64 msAt(const QString &iso) { return QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch(); }
    void setNow(const QString &iso) { clock->clock.setNowMs(msAt(iso)); }
    qint64 nowMs() const { return clock->clock.nowMs(); }

    /// Closes the store and opens it again, as the next start would.
    void restart() { prefs = &reopenPrefs(); }

    SpService *prefs = nullptr;
    fw::FakeLocalNotifications notifications;
    fw::FakeNotificationPermission permission;
    fw::FakeAppIconBadge badge;
    std::optional<LogCapture> log;
};
