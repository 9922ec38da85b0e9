#pragma once

#include "config/api.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/network_image_cache.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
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

#include <memory>

/// A fresh data folder and preferences store, a fresh signed-out UserManager, a theme service,
/// an empty picture memory and the server base restored afterwards.
class UserWidgetFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        savedBaseUrl = Api::baseUrl;
        useFreshDataRoot(false);
        startPrefs();
        UserManager::resetInstance();
        startTheme();
        NetworkImageCache::instance().clearMemory();
        atTearDown([this] {
            testsupport::spinEvents(0);
            Api::baseUrl = savedBaseUrl;
            auto &container = fw::Container::instance();
            container.remove<ThemeService>({}, true);
            container.remove<SpService>({}, true);
            QApplication::setPalette(QPalette());
            ThemeWatch::notifyThemeChanged();
        });
        testsupport::spinEvents(0);
    }

    /// Publishes `info` as the signed-in user's record (what sign-in and profile edits do).
    static void publishUser(UserInfoBean info)
    {
        runTask(UserManager::instance().updateLoginUserInfo(std::move(info)));
    }

    static QImage render(QWidget &w) { return testsupport::renderWidget(w); }

    QString savedBaseUrl;
};
