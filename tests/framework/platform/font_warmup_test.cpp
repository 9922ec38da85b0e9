#include "framework/platform/font_warmup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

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

} // namespace
