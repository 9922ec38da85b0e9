#pragma once

#include "config/api.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/container.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "widgets/network_image_cache.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPalette>

#include <cstdlib>
#include <memory>

namespace widgetsc {

/// PNG bytes of a `size` picture in one colour.
inline QByteArray pngBytes(QColor colour, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// Whether two colours differ by at most `tolerance` in every channel.
inline bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

/// A fresh data folder and preferences store, a fresh signed-out UserManager, a theme service,
/// an empty picture memory and the server base restored afterwards.
class WidgetsCFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        savedBaseUrl = Api::baseUrl;
        testenv::freshZorvikHome();
        auto sp = std::make_unique<SpService>();
        runTask(sp->init());
        fw::Container::instance().put<SpService>(std::move(sp));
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

    void setDark(bool dark)
    {
        if (theme->isDarkMode.value() != dark)
            theme->toggleTheme();
        testsupport::spinEvents(0);
    }

    static QImage render(QWidget &w)
    {
        w.ensurePolished();
        if (QLayout *l = w.layout())
            l->activate();
        testsupport::spinEvents(0);
        return w.grab().toImage();
    }

    fw::FakeSystemColorScheme system;
    ThemeService *theme = nullptr;
    QString savedBaseUrl;
};

} // namespace widgetsc
