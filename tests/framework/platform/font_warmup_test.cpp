#include "framework/platform/font_warmup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fill runs on a pool thread while the UI thread goes on; whatever the UI thread asks of the
// font database meanwhile must see it whole, never a half-filled one.
TEST(FontWarmupTest, QueriesWhileTheDatabaseFillsSeeItWhole)
{
    fw::FontWarmup::start();
    fw::FontWarmup::start(); // once per process
    const QStringList seenDuring = QFontDatabase::families();
    const int width = QFontMetrics(QFont(QStringLiteral("Noto Sans"), 12)).horizontalAdvance(QStringLiteral("词典"));
    fw::FontWarmup::wait();
    const QStringList seenAfter = QFontDatabase::families();

    EXPECT_FALSE(seenDuring.isEmpty());
    EXPECT_EQ(seenDuring, seenAfter);
    EXPECT_GT(width, 0);
    fw::FontWarmup::wait(); // a second wait returns at once
}

// The fill follows the preparation as soon as there is an application object with a window-system
// integration, without waiting for the start: the first page's text waited for it there. (Here the
// application object exists already, so the preparation finds it at once.)
TEST(FontWarmupTest, ThePreparationFillsOnceThereIsAnApplicationWithoutWaitingForTheStart)
{
    fw::FontWarmup::prepare();
    EXPECT_TRUE(QTest::qWaitFor([] { return fw::FontWarmup::filledByThePreparation(); }, 10000));
    EXPECT_TRUE(fw::FontWarmup::prepared());
}

// The start-up prepares fontconfig before the application object exists. Once the start returns,
// the UI thread may call fontconfig itself (the splash's first text): the preparation is over by
// then, whatever the fill is doing.
TEST(FontWarmupTest, TheStartReturnsOnlyOnceThePreparationIsOver)
{
    fw::FontWarmup::prepare();
    fw::FontWarmup::prepare(); // once per process
    fw::FontWarmup::start();
    EXPECT_TRUE(fw::FontWarmup::prepared());
    fw::FontWarmup::wait();
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC")));
}

} // namespace
