#pragma once

#include "support/toasts.h"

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
class DevPagesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static qint64 start = 1'760'000'000'000;
        start += 3'600'000; // every test on its own stretch of time: no toast counts as a repeat
        clock.emplace(start);
        LogUtils::resetFilters();
        home = testenv::freshZorvikHome();
        testsupport::openPrefs();
        auto &container = fw::Container::instance();
        theme = &container.put<ThemeService>(std::make_unique<ThemeService>(&system));
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        ToastBar::setAnimationsEnabled(false);
        static bool bound = false;
        if (!bound) {
            fw::bindContainerToNavigator(container, nav());
            bound = true;
        }
        nav().setAnimationsEnabled(false);
        fw::RoutePage blank{ QStringLiteral("/blank"), [](const fw::RouteContext &) { return new QWidget; }, {}, {},
            {} };
        nav().setRoutes(AppPages::developerPages() + QList<fw::RoutePage>{ blank });
        window = std::make_unique<fw::AppWindow>();
        window->attachNavigator(&nav());
        window->resize(420, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        testsupport::replaceAllPages(QStringLiteral("/blank"));
    }

    void TearDown() override
    {
        testsupport::replaceAllPages(QStringLiteral("/blank"));
        window.reset();
        fw::Container::instance().reset();
        HttpUtils::instance().setConnectivityProbe({});
        ToastBar::setAnimationsEnabled(true);
        QApplication::setPalette(QPalette());
        LogUtils::resetFilters();
        testsupport::spinEvents(0);
        clock.reset();
    }

    static fw::Navigator &nav() { return fw::Navigator::instance(); }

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
        QElapsedTimer wall;
        wall.start();
        while (!pred()) {
            if (wall.elapsed() > wallLimitMs)
                return false;
            testsupport::spinEvents(1);
            clock->clock.advance(5);
        }
        return true;
    }

    QStringList toastMessages() const
    {
        return testsupport::toastMessages(window.get());
    }

    /// Saves what the window shows; returns the path.
    QString render(const QString &name) const
    {
        testsupport::spinEvents(30);
        const QString path
            = testenv::artefactDir(QStringLiteral("devpages")) + QLatin1Char('/') + name + QStringLiteral(".png");
        window->grab().save(path);
        return path;
    }

    std::optional<fw::ScopedManualClock> clock;
    QString home;
    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    std::unique_ptr<fw::AppWindow> window;
};
