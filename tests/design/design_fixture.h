#pragma once

#include "framework/container.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "global/services/font_size_service.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/theme_service.h"
#include "support/app_services.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <memory>

/// A fresh data folder with an open preferences store in the container, a settable system
/// colour scheme, and helpers to start the services and to restart the process's state.
class DesignFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        openPrefs();
    }

    void TearDown() override
    {
        auto &container = fw::Container::instance();
        container.remove<ThemeService>({}, true);
        container.remove<FontSizeService>({}, true);
        container.remove<HapticFeedbackService>({}, true);
        container.remove<SpService>({}, true);
        QApplication::setPalette(QPalette());
    }

    SpService &prefs() { return fw::Container::instance().find<SpService>(); }

    void openPrefs() { testsupport::openPrefs(); }

    /// Registers a theme service (onInit runs) and lets its onReady run.
    ThemeService &startTheme()
    {
        auto &theme = fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
        testsupport::spinEvents(0);
        return theme;
    }

    /// Drops the services and reopens the preferences file, as a new start of the app would.
    void restart()
    {
        auto &container = fw::Container::instance();
        container.remove<ThemeService>({}, true);
        container.remove<FontSizeService>({}, true);
        container.remove<HapticFeedbackService>({}, true);
        container.remove<SpService>({}, true);
        openPrefs();
    }

    fw::FakeSystemColorScheme system;
};
