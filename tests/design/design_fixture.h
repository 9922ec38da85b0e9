#pragma once

#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/font_size_service.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/theme_service.h"
#include "support/app_harness.h"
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
class DesignFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot(false);
        openPrefs();
        atTearDown([] {
            auto &container = fw::Container::instance();
            container.remove<ThemeService>({}, true);
            container.remove<FontSizeService>({}, true);
            container.remove<HapticFeedbackService>({}, true);
            container.remove<SpService>({}, true);
            QApplication::setPalette(QPalette());
        });
    }

    SpService &prefs() { return fw::Container::instance().find<SpService>(); }

    void openPrefs() { testsupport::openPrefs(); }

    /// Registers a theme service (onInit runs) and lets its onReady run.
    ThemeService &startTheme()
    {
        ThemeService &started = AppHarness::startTheme();
        testsupport::spinEvents(0);
        return started;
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
};
