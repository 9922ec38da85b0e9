#pragma once

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "global/services/theme_service.h"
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
class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        testsupport::openPrefs();
        theme = &fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        auto &container = fw::Container::instance();
        container.remove<ThemeService>({}, true);
        container.remove<SpService>({}, true);
        QApplication::setPalette(QPalette());
        ThemeWatch::notifyThemeChanged();
    }

    void setDark(bool dark) { testsupport::setDarkMode(*theme, dark); }

    /// Sets the background state directly, as a stored preference would leave it.
    void setBackgroundState(const QString &kind, const QString &path)
    {
        theme->backgroundImageType.set(kind);
        theme->customBackgroundImagePath.set(path);
        theme->useCustomBackground.set(kind != QLatin1String("none"));
        ThemeWatch::notifyThemeChanged();
    }

    static QImage render(QWidget &w) { return testsupport::renderWidget(w); }

    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
};

using testsupport::near;
