/*
 * Prepares process-wide state for tests that need a theme or a main window, and registers the
 * clean-up that undoes it. Brightness is driven through the fake system, and events are then spun
 * so that the change is handled before the test goes on.
 */
#pragma once

#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/network_image_cache.h"
#include "global/services/theme_service.h"
#include "support/app_harness.h"
#include "support/images.h"
#include "support/run_task.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <memory>

/// Fresh log filters, an empty picture memory, and helpers for a theme service in light or
/// dark mode and for a shown main window.
class ThemedWindowFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        NetworkImageCache::instance().clearMemory();
        NetworkImageCache::instance().setAttemptTimeoutMs(15000);
        atTearDown([] {
            auto &container = fw::Container::instance();
            container.remove<ThemeService>({}, true);
            container.remove<HapticFeedbackService>({}, true);
            QApplication::setPalette(QPalette());
        });
    }

    /// Registers a theme service following the (fake) system's brightness.
    ThemeService &startTheme(bool dark)
    {
        // Set before the service starts, so that it finds the wanted brightness from the
        // beginning. The base call below needs its qualifier, because this overload hides the one
        // without arguments.
        system.setDark(dark);
        ThemeService &started = AppHarness::startTheme();
        testsupport::spinEvents(0);
        return started;
    }

    // Starts the theme service on first use; later calls only change the system's brightness and
    // let the running service follow.
    void setDark(bool dark)
    {
        if (!ThemeService::to())
            startTheme(dark);
        system.setDark(dark);
        testsupport::spinEvents(0);
    }

    // The reference is valid until the clean-up or another call, which replaces the window. At
    // clean-up, open modals are dismissed while the window still exists to hold them.
    fw::AppWindow &openWindow(QSize size = QSize(1280, 720))
    {
        window = std::make_unique<fw::AppWindow>();
        window->resize(size);
        window->show();
        atTearDown([this] {
            if (window)
                window->modalLayer()->dismissAll();
            window.reset();
        });
        testsupport::spinEvents(0);
        return *window;
    }
};
