/*
 * Sets up the stored preferences and the theme service on a fresh data folder, and registers the
 * clean-up that takes both services out of the container again. The clean-up also resets the
 * application palette and announces a theme change, because both reach beyond a single test. In
 * between, a test can change the background state and render widgets to images.
 */
#pragma once

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/theme_service.h"
#include "support/app_harness.h"
#include "support/app_services.h"
#include "support/images.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <memory>

/// A fresh data folder, an open preferences store and a running theme service (light, indigo).
class WidgetFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot(false);
        startPrefs();
        startTheme();
        atTearDown([] {
            auto &container = fw::Container::instance();
            container.remove<ThemeService>({}, true);
            container.remove<SpService>({}, true);
            QApplication::setPalette(QPalette());
            ThemeWatch::notifyThemeChanged();
        });
        testsupport::spinEvents(0);
    }

    /// Sets the background state directly, as a stored preference would leave it.
    void setBackgroundState(const QString &kind, const QString &path)
    {
        theme->backgroundImageType.set(kind);
        theme->customBackgroundImagePath.set(path);
        // Any kind but "none" switches the custom background on, even with an empty path.
        theme->useCustomBackground.set(kind != QLatin1String("none"));
        // Announced last, so that listeners find all three values already in place.
        ThemeWatch::notifyThemeChanged();
    }

    static QImage render(QWidget &w) { return testsupport::renderWidget(w); }
};

using testsupport::near;
