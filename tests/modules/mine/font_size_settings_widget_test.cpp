/*
 * Moves the font size slider while the preference store cannot write, and checks that the failure
 * is logged once and the chosen size stays applied. The store goes into the container first, then
 * the font size service, and the widget is built over both. The end of the test takes them out in
 * reverse order and restores the application font, which is shared by the whole process.
 */
#include "framework/container.h"
#include "global/services/font_size_service.h"
#include "modules/mine/widgets/font_size_settings_widget.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSlider>

#include <memory>

namespace {

// A store whose file cannot be created (its folder is a regular file) keeps values in memory
// only and completes every write with false.
SpService &openUnwritablePrefs()
{
    const QString home = testenv::freshZorvikHome();
    const QString blocker = home + QStringLiteral("/blocker");
    QFile file(blocker);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    // The path runs through a regular file, so no database can be opened beneath it.
    auto store = std::make_unique<SpService>(blocker + QStringLiteral("/prefs.sqlite"));
    runTask(store->init());
    return fw::Container::instance().put<SpService>(std::move(store));
}

TEST(FontSizeSettingsWidget, AFailedSaveIsLoggedOnceAndTheNewSizeStaysOnScreen)
{
    SpService &prefs = openUnwritablePrefs();
    ASSERT_FALSE(prefs.isPersistent());
    const QFont before = QApplication::font();
    // A font sized in points reports -1 here, which would make the scaled comparison below
    // meaningless.
    ASSERT_GT(before.pixelSize(), 0);
    auto &service = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(0);
    {
        // The inner scope destroys the widget and the log capture before the services are removed.
        FontSizeSettingsWidget widget;
        LogCapture log(QStringLiteral("FontSizeService"));
        widget.slider()->setValue(125);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return log.countStartingWith(QStringLiteral("设置字体大小失败: ")) > 0; }, 2000));
        // Gives a second failure line time to arrive; without this the count of one could pass too
        // early.
        testsupport::spinEvents(20);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("设置字体大小失败: ")), 1) << log.messages().join('\n').toStdString();
        EXPECT_EQ(log.countStartingWith(QStringLiteral("设置字体大小: ")), 0) << "no success line for a lost save";
        EXPECT_DOUBLE_EQ(service.currentScale(), 1.25);
        EXPECT_EQ(widget.slider()->value(), 125);
        EXPECT_EQ(widget.current(), QStringLiteral("当前：大 (125%)"));
        // The scaled size is rounded to whole pixels: a 14 px base gives 17.5, so 18.
        EXPECT_EQ(QApplication::font().pixelSize(), qRound(before.pixelSize() * 1.25));
        runTask(service.setFontSizeValue(1.0));
    }
    fw::Container::instance().remove<FontSizeService>({}, true);
    fw::Container::instance().remove<SpService>({}, true);
    QApplication::setFont(before);
}

} // namespace
