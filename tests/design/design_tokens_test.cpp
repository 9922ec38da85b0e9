/*
 * Pins the exact colours, gradient and shadows that the design tokens and app colours give, first
 * with no theme service registered and then with one running. The plain tests rely on the
 * container holding no ThemeService, so they see the fallback colours. The fixture test stores a
 * scheme, starts the service and reads the same functions again, and the fixture's teardown
 * withdraws the service.
 */
#include "design_fixture.h"

#include "design/app_color.h"
#include "design/design_tokens.h"

namespace {

// Keeps the alpha byte: 0x90000000 stays a translucent black, where QColor's own QRgb constructor
// would make it opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The alpha byte of `rgb` is dropped and `opacity` takes its place, so 0xFF6366F1 at 0.2 has an
// alpha of 51 out of 255.
QColor at(QRgb rgb, qreal opacity)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

void expectShadow(const QList<BoxShadow> &shadows, const QColor &colour, QPointF offset, qreal blur, qreal spread)
{
    // Stops before first() is called on an empty list. A fatal failure leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(shadows.size(), 1);
    const BoxShadow &s = shadows.first();
    // Compared as packed 8-bit channels: QColor keeps 16 bits for each, so an alpha set as a
    // fraction can differ under == from one set as a byte.
    EXPECT_EQ(s.colour.rgba(), colour.rgba()) << std::hex << s.colour.rgba() << " vs " << colour.rgba();
    EXPECT_EQ(s.offset, offset);
    EXPECT_EQ(s.blur, blur);
    EXPECT_EQ(s.spread, spread);
}

TEST(DesignTokensWithoutTheme, FallBackToFixedColours)
{
    // A service left registered by an earlier test would replace the fallbacks expected below.
    ASSERT_EQ(ThemeService::to(), nullptr);
    EXPECT_EQ(DesignTokens::primary(), argb(0xFF6366F1));
    EXPECT_EQ(DesignTokens::secondary(), argb(0xFF8B5CF6));
    EXPECT_EQ(DesignTokens::tertiary(), argb(0xFFC7D2FE));
    expectShadow(DesignTokens::getDynamicShadow(false, BoxShadowType::emphasis), at(0xFF6366F1, 0.15), {0, 8}, 24, -4);
    EXPECT_FALSE(DesignTokens::isDark());

    const QLinearGradient gradient = DesignTokens::primaryGradient();
    ASSERT_EQ(gradient.stops().size(), 2);
    EXPECT_EQ(gradient.stops().at(0).second, argb(0xFF6366F1));
    EXPECT_EQ(gradient.stops().at(1).second.rgba(), at(0xFF6366F1, 0.8).rgba());
    EXPECT_EQ(gradient.start(), QPointF(0, 0));
    EXPECT_EQ(gradient.finalStop(), QPointF(1, 1));
    // In object mode the points are fractions of the painted shape's box, so (0, 0) to (1, 1) runs
    // corner to corner at any size.
    EXPECT_EQ(gradient.coordinateMode(), QGradient::ObjectMode);
}

TEST(AppColorWithoutTheme, AnswersInLightMode)
{
    ASSERT_EQ(ThemeService::to(), nullptr);
    EXPECT_EQ(AppColor::getThemeTextColor(), argb(0xFF2D3436));
    EXPECT_EQ(AppColor::getThemeSecondaryTextColor(), argb(0xFF757575));
    EXPECT_EQ(AppColor::getThemeCardColor(), argb(0xFFFFFFFF));
    EXPECT_EQ(AppColor::getThemeBorderColor(), argb(0xFFE0E0E0));
    EXPECT_EQ(AppColor::getThemeBorderColor(), DesignTokens::getThemeBorderColor(false));
}

TEST(AppColorPalette, HoldsTheFixedColours)
{
    const AppColorPalette &c = AppColor::colors();
    // Compares addresses: both calls must return the same object, not equal copies.
    EXPECT_EQ(&c, &AppColor::colors());
    const std::pair<QColor, QRgb> table[] = {
        {c.accent, 0xFF6849DD},     {c.accentAlt, 0xFF6849DD}, {c.pageBackground, 0xFFF7F7F7},
        {c.accentTint, 0xFFEEEDFB}, {c.hintText, 0xFFDBDCDD},  {c.lavenderGrey, 0xFFCCCCDA},
        {c.iconDark, 0xFF4C4C48},   {c.lightGrey, 0xFFF5F5F5}, {c.mask, 0x90000000},
        {c.textDark, 0xFF363636},   {c.green, 0xFF9BE34F},     {c.white, 0xFFFFFFFF},
    };
    for (const auto &[colour, value] : table)
        EXPECT_EQ(colour.rgba(), value) << std::hex << value;
}

struct ShadowCase {
    BoxShadowType type;
    bool dark;
    QColor colour;
    QPointF offset;
    qreal blur;
    qreal spread;
};

TEST(DynamicShadow, FourGradesInBothModes)
{
    // Geometry depends on the grade alone, and the mode changes only the colour. Dark shadows are
    // the stronger ones: the light grade has alpha 0x42, 66 of 255, against 5 percent. Only
    // emphasis takes the primary colour, here the fallback.
    const ShadowCase cases[] = {
        {BoxShadowType::light, true, argb(0x42000000), {0, 2}, 4, 0},
        {BoxShadowType::light, false, at(0xFF000000, 0.05), {0, 2}, 4, 0},
        {BoxShadowType::standard, true, argb(0x61000000), {0, 4}, 12, -2},
        {BoxShadowType::standard, false, at(0xFF000000, 0.08), {0, 4}, 12, -2},
        {BoxShadowType::emphasis, true, at(0xFF6366F1, 0.3), {0, 8}, 24, -4},
        {BoxShadowType::emphasis, false, at(0xFF6366F1, 0.15), {0, 8}, 24, -4},
        {BoxShadowType::deep, true, argb(0x8A000000), {0, 12}, 32, -8},
        {BoxShadowType::deep, false, at(0xFF000000, 0.15), {0, 12}, 32, -8},
    };
    for (const ShadowCase &c : cases) {
        // An odd trace number means dark, and the type's value is half of it, rounded down.
        SCOPED_TRACE(int(c.type) * 2 + int(c.dark));
        expectShadow(DesignTokens::getDynamicShadow(c.dark, c.type), c.colour, c.offset, c.blur, c.spread);
    }
    // Without a type: the standard row.
    expectShadow(DesignTokens::getDynamicShadow(true), argb(0x61000000), {0, 4}, 12, -2);
}

TEST(DesignTokensByFlag, ChooseByTheCallersFlag)
{
    EXPECT_EQ(DesignTokens::getThemeColor(true), argb(0xFFF8FAFC));
    EXPECT_EQ(DesignTokens::getThemeColor(false), DesignTokens::primary());
    EXPECT_EQ(DesignTokens::getThemeBorderColor(true).rgba(), at(0xFFFFFFFF, 0.2).rgba());
    EXPECT_EQ(DesignTokens::getThemeShadowColor(true).rgba(), at(0xFF000000, 0.5).rgba());
    EXPECT_EQ(DesignTokens::getThemeShadowColor(false).rgba(), at(0xFF000000, 0.1).rgba());
}

using TokensWithTheme = DesignFixture;

TEST_F(TokensWithTheme, FollowTheServicesSchemeAndMode)
{
    // Stored before the service starts, since the scheme is picked up during its start.
    runTask(prefs().setString("themeColorScheme", "emerald"));
    ThemeService &theme = startTheme();
    EXPECT_EQ(DesignTokens::primary(), argb(0xFF10B981));
    EXPECT_EQ(DesignTokens::tertiary(), argb(0xFFD1FAE5));
    // The service is still in light mode here: the 0.3 opacity comes from the flag passed in, the
    // colour from the service.
    expectShadow(DesignTokens::getDynamicShadow(true, BoxShadowType::emphasis), at(0xFF10B981, 0.3), {0, 8}, 24, -4);

    theme.toggleTheme();
    ASSERT_TRUE(theme.isDarkMode());
    EXPECT_TRUE(DesignTokens::isDark());
    EXPECT_EQ(AppColor::getThemeTextColor(), argb(0xFFFFFFFF));
    EXPECT_EQ(AppColor::getThemeSecondaryTextColor().rgba(), at(0xFFFFFFFF, 0.7).rgba());
    EXPECT_EQ(AppColor::getThemeCardColor(), argb(0xFF3A3A4E));
    EXPECT_EQ(AppColor::getThemeBorderColor().rgba(), at(0xFFFFFFFF, 0.2).rgba());
}

} // namespace
