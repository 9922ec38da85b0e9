#pragma once

#include "support/app_harness.h"

#include "app_pages.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/route_scopes.h"
#include "framework/toast_layer.h"
#include "global/services/theme_service.h"
#include "support/app_services.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QTest>

#include <memory>
#include <optional>

using testsupport::FakeServer;
using testsupport::Request;
using testsupport::Response;

/// A shown window on the app's navigator with the developer pages and a blank start page, over a
/// fresh data folder, preferences and theme, on a manual clock that `pump` moves on.
class DevPagesFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        static qint64 start = 1'760'000'000'000;
        start += 3'600'000; // every test on its own stretch of time: no toast counts as a repeat
        useManualClock(start);
        useFreshDataRoot(false);
        startPrefs();
        startTheme();
        atTearDown([] {
            fw::Container::instance().reset();
            LogUtils::resetFilters();
        });
        useOfflineProbe();
        quietUi(false);
        showWindow(AppPages::developerPages(), QSize(420, 760));
        replaceAll(QStringLiteral("/blank"));
    }

    /// Pushes `location` and waits until its page is on top.
    template <typename Page> Page *open(const QString &location, QVariant arguments = {})
    {
        fw::fireAndForget(nav().toNamed(location, arguments), QStringLiteral("test open"));
        pump([&] { return qobject_cast<Page *>(nav().currentPage()) != nullptr; });
        return qobject_cast<Page *>(nav().currentPage());
    }

    /// Spins the event loop, moving the manual clock on 5 ms per turn, until `pred` holds.
    template <typename Pred> bool pump(Pred pred, int wallLimitMs = 15000)
    {
        return testsupport::pumpUntil(clock->clock, pred, wallLimitMs);
    }

    /// Saves what the window shows; returns the path.
    QString render(const QString &name) const { return screenshot(QStringLiteral("devpages"), name); }
};
