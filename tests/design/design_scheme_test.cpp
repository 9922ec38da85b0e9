#include "design_fixture.h"

#include "design/app_color.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"

namespace {

QRgb rgbaOf(const QColor &colour)
{
    return colour.rgba();
}

using DesignPush = DesignFixture;

} // namespace

// The design floor paints with what the registered services push into it, and with its own
// fallbacks once they are gone; a replaced service never takes its successor's values with it.
TEST_F(DesignPush, TokensFollowTheRegisteredThemeServiceOnly)
{
    const QRgb fallback = DesignTokens::fallbackPrimary;
    EXPECT_EQ(rgbaOf(DesignTokens::primary()), fallback);
    EXPECT_FALSE(DesignTokens::isDark());

    ThemeService &first = startTheme();
    first.setThemeColorScheme(QStringLiteral("emerald"));
    EXPECT_EQ(rgbaOf(DesignTokens::primary()), 0xFF10B981u);
    EXPECT_EQ(rgbaOf(DesignTokens::tertiary()), 0xFFD1FAE5u);
    first.toggleTheme();
    EXPECT_TRUE(DesignTokens::isDark());
    EXPECT_EQ(AppColor::getThemeTextColor(), QColor(Qt::white));
    first.setCustomColorScheme({ QColor::fromRgba(0xFF123456) });
    EXPECT_EQ(rgbaOf(DesignTokens::primary()), 0xFF123456u);

    // A second service replaces the first: the first one's withdrawal leaves the second's colours.
    ThemeService &second = startTheme();
    EXPECT_EQ(rgbaOf(DesignTokens::primary()), 0xFF123456u) << "the stored custom scheme, read by the new service";
    EXPECT_EQ(DesignTokens::isDark(), second.isDarkMode());

    fw::Container::instance().remove<ThemeService>({}, true);
    EXPECT_EQ(rgbaOf(DesignTokens::primary()), fallback);
    EXPECT_FALSE(DesignTokens::isDark());
}

TEST_F(DesignPush, FontsScaleByTheRegisteredFontSizeService)
{
    const AppTheme theme = AppTheme::build(false, QColor(Qt::blue), QColor(Qt::red));
    TextStyleSpec style;
    style.pixelSize = 20;
    EXPECT_EQ(theme.font(style).pixelSize(), 20);

    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(0);
    runTask(fonts.setFontSizeValue(1.5));
    EXPECT_EQ(theme.font(style).pixelSize(), 30);

    fw::Container::instance().remove<FontSizeService>({}, true);
    EXPECT_EQ(theme.font(style).pixelSize(), 20);
}
