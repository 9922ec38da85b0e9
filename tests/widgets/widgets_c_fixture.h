#pragma once

#include "config/api.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "support/app_services.h"
#include "support/images.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/network_image_cache.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <memory>

namespace widgetsc {

using testsupport::near;
using testsupport::pngBytes;

/// A fresh data folder and preferences store, a fresh signed-out UserManager, a theme service,
/// an empty picture memory and the server base restored afterwards.
class WidgetsCFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        savedBaseUrl = Api::baseUrl;
        testenv::freshZorvikHome();
        testsupport::openPrefs();
        UserManager::resetInstance();
        theme = &fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
        NetworkImageCache::instance().clearMemory();
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        testsupport::spinEvents(0);
        Api::baseUrl = savedBaseUrl;
        auto &container = fw::Container::instance();
        container.remove<ThemeService>({}, true);
        container.remove<SpService>({}, true);
        QApplication::setPalette(QPalette());
        ThemeWatch::notifyThemeChanged();
    }

    /// Publishes `info` as the signed-in user's record (what sign-in and profile edits do).
    static void publishUser(UserInfoBean info)
    {
        runTask(UserManager::instance().updateLoginUserInfo(std::move(info)));
    }

    void setDark(bool dark) { testsupport::setDarkMode(*theme, dark); }

    static QImage render(QWidget &w) { return testsupport::renderWidget(w); }

    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    QString savedBaseUrl;
};

} // namespace widgetsc
