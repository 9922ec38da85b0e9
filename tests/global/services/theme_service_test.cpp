/*
 * Follows ThemeService from stored preferences to visible results: its getters, the design tokens
 * and the application palette. Tests write preferences and set the fixture's system brightness
 * before startTheme() loads them; restart() followed by startTheme() shows what was really kept.
 * Custom colours are compared with a separate HSL calculation, and background images by reading
 * pixels back from files the tests write. Choosing a table scheme finishes on a later turn of the
 * event loop, so tests that look at the rebuilt palette first wait for themeChanged.
 */
#include "design/design_fixture.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Compares colours as 0xAARRGGBB numbers. QColor's own equality also looks at the colour model, so
// an HSL colour would differ from an RGB one that looks the same.
QRgb rgba(const QColor &c)
{
    return c.rgba();
}

// ---- loading and repairing stored settings ----

struct LoadCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    // Runs before the service starts and leaves the store in the state to be loaded; an empty
    // function stands for a first start.
    std::function<void(SpService &)> stored;
    bool systemDark;
    QString scheme;
    std::optional<QString> storedSchemeAfter; // nullopt: the key stays absent
    bool follow;
    // The expected result, which equals systemDark while following and the stored mode otherwise.
    bool dark;
    QRgb primary;
};

class ThemeLoad : public DesignFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ThemeLoad, LoadsAndRepairsStoredSettings)
{
    const LoadCase &c = GetParam();
    // Both the store and the system brightness must be set before startTheme(), which reads them
    // while loading.
    c.stored(prefs());
    system.setDark(c.systemDark);
    ThemeService &theme = startTheme();

    EXPECT_EQ(theme.themeColorScheme(), c.scheme);
    EXPECT_EQ(theme.followSystem(), c.follow);
    EXPECT_EQ(theme.isDarkMode(), c.dark);
    EXPECT_EQ(rgba(theme.primaryColor()), c.primary) << std::hex << rgba(theme.primaryColor());
    if (c.storedSchemeAfter) {
        // A repair has to reach the store as well, or the bad name would be met again at the next
        // start.
        EXPECT_EQ(prefs().getString("themeColorScheme"), *c.storedSchemeAfter);
    } else {
        // Using the default on a first start must not look like a choice made by the user.
        EXPECT_FALSE(prefs().containsKey("themeColorScheme"));
    }
}

// Takes 64-bit values because an opaque colour such as 0xFF445566 is too large for a positive
// 32-bit int.
void setCustom(SpService &sp, qint64 p, qint64 s, qint64 t)
{
    runTask(sp.setInt("customPrimaryColor", p));
    runTask(sp.setInt("customSecondaryColor", s));
    runTask(sp.setInt("customTertiaryColor", t));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeLoad,
    ::testing::Values(
        LoadCase{"FirstStartFollowsDarkSystem", [](SpService &) {}, true, "indigo", std::nullopt, true, true, 0xFF6366F1},
        LoadCase{"FirstStartLightSystem", [](SpService &) {}, false, "indigo", std::nullopt, true, false, 0xFF6366F1},
        LoadCase{"UnknownSchemeRepaired", [](SpService &sp) { runTask(sp.setString("themeColorScheme", "pink")); },
                 false, "indigo", QString("indigo"), true, false, 0xFF6366F1},
        LoadCase{"TableSchemeKept", [](SpService &sp) { runTask(sp.setString("themeColorScheme", "teal")); }, false,
                 "teal", QString("teal"), true, false, 0xFF0D9488},
        LoadCase{"SchemeOfWrongKindRepaired", [](SpService &sp) { runTask(sp.setInt("themeColorScheme", 5)); }, false,
                 "indigo", QString("indigo"), true, false, 0xFF6366F1},
        LoadCase{"CustomWithoutTertiaryRepaired",
                 [](SpService &sp) {
                     // Only two of the three colours are stored. An incomplete custom scheme is
                     // dropped as a whole, so the expected primary is indigo's and not 0xFF112233.
                     runTask(sp.setString("themeColorScheme", "custom"));
                     runTask(sp.setInt("customPrimaryColor", 0xFF112233));
                     runTask(sp.setInt("customSecondaryColor", 0xFF445566));
                 },
                 false, "indigo", QString("indigo"), true, false, 0xFF6366F1},
        LoadCase{"CustomOpaqueWhiteIsNotUnset",
                 [](SpService &sp) {
                     // Opaque white is 0xFFFFFFFF, which is -1 as a signed 32-bit number and so
                     // easily confused with a marker for "not set".
                     runTask(sp.setString("themeColorScheme", "custom"));
                     setCustom(sp, 0xFFFFFFFF, 0xFF445566, 0xFF778899);
                 },
                 false, "custom", QString("custom"), true, false, 0xFFFFFFFF},
        LoadCase{"CustomSigned32BitValuesStillRead",
                 [](SpService &sp) {
                     runTask(sp.setString("themeColorScheme", "custom"));
                     // As a qint32, 0xFF112233 is -15654349. Its low 32 bits are unchanged, so it
                     // must still read as the same colour.
                     setCustom(sp, qint32(0xFF112233), qint32(0xFF445566), qint32(0xFF778899));
                 },
                 false, "custom", QString("custom"), true, false, 0xFF112233},
        LoadCase{"CustomColourOfWrongKindRepaired",
                 [](SpService &sp) {
                     runTask(sp.setString("themeColorScheme", "custom"));
                     setCustom(sp, 0xFF112233, 0xFF445566, 0xFF778899);
                     // Replaces the number just written under this key with text, leaving the
                     // other two colours intact; one bad colour is enough to drop the scheme.
                     runTask(sp.setString("customPrimaryColor", "red"));
                 },
                 false, "indigo", QString("indigo"), true, false, 0xFF6366F1},
        LoadCase{"ChosenModeWhenNotFollowing",
                 [](SpService &sp) {
                     // The system is light here, so the expected dark mode can only come from the
                     // stored choice.
                     runTask(sp.setBool("followSystemTheme", false));
                     runTask(sp.setBool("isDarkMode", true));
                 },
                 false, "indigo", std::nullopt, false, true, 0xFF6366F1},
        LoadCase{"FollowFlagOfWrongKindDefaultsToFollowing",
                 [](SpService &sp) {
                     // An int 0 is not read as false. The service follows the light system, and
                     // the stored dark mode below has no effect.
                     runTask(sp.setInt("followSystemTheme", 0));
                     runTask(sp.setBool("isDarkMode", true));
                 },
                 false, "indigo", std::nullopt, true, false, 0xFF6366F1}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- colour schemes ----

struct SchemeRow {
    const char *name;
    // Written out here instead of being taken from the service, so that a changed colour in the
    // service shows up as a failure.
    QRgb primary, secondary, tertiary;
};

// The order counts: the names are collected in this order and compared with colorSchemeNames().
// "custom" is not listed because it has no fixed colours.
const SchemeRow kSchemes[] = {
    {"indigo", 0xFF6366F1, 0xFF818CF8, 0xFFC7D2FE}, {"violet", 0xFF8B5CF6, 0xFFA78BFA, 0xFFDDD6FE},
    {"emerald", 0xFF10B981, 0xFF34D399, 0xFFD1FAE5}, {"blue", 0xFF3B82F6, 0xFF60A5FA, 0xFFDBEAFE},
    {"rose", 0xFFF43F5E, 0xFFFB7185, 0xFFFFE4E6},   {"amber", 0xFFF59E0B, 0xFFFBBF24, 0xFFFEF3C7},
    {"slate", 0xFF475569, 0xFF64748B, 0xFFE2E8F0},  {"purple", 0xFF6849DD, 0xFF8A74C4, 0xFFE0D7FF},
    {"teal", 0xFF0D9488, 0xFF2DD4BF, 0xFFCCFBF1},   {"orange", 0xFFF97316, 0xFFFB923C, 0xFFFFEDD5},
    {"cyan", 0xFF0891B2, 0xFF22D3EE, 0xFFCFFAFE},
};

using ThemeSchemes = DesignFixture;

TEST_F(ThemeSchemes, EveryTableSchemeGivesItsColoursAndRestylesTheApp)
{
    ThemeService &theme = startTheme();
    QStringList expectedNames;
    for (const SchemeRow &row : kSchemes) {
        SCOPED_TRACE(row.name);
        expectedNames << row.name;
        // A new spy for each row starts at zero, so the wait cannot be satisfied by the previous
        // row's signal. The first row picks indigo, which is already in use, and must still be
        // stored and announced.
        QSignalSpy changed(&theme, &ThemeService::themeChanged);
        theme.setThemeColorScheme(row.name);
        // The scheme is stored first (its write commits on the next turn), then the looks rebuild.
        EXPECT_TRUE(testsupport::waitUntil([&] { return changed.count() >= 1; }, 2000));
        EXPECT_EQ(rgba(theme.primaryColor()), row.primary);
        EXPECT_EQ(rgba(theme.secondaryColor()), row.secondary);
        EXPECT_EQ(rgba(theme.tertiaryColor()), row.tertiary);
        // The tokens and the palette are checked besides the getters, because widgets take their
        // colours from those.
        EXPECT_EQ(rgba(DesignTokens::primary()), row.primary);
        EXPECT_EQ(rgba(ThemeService::getColorSchemePrimary(row.name)), row.primary);
        EXPECT_EQ(prefs().getString("themeColorScheme"), QString(row.name));
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Highlight)), row.primary);
    }
    // Also fails if the service knows a scheme that the table above lacks.
    EXPECT_EQ(ThemeService::colorSchemeNames(), expectedNames);
}

TEST_F(ThemeSchemes, UnknownNamesChangeNothingAndFallBackToPurple)
{
    ThemeService &theme = startTheme();
    QSignalSpy changed(&theme, &ThemeService::themeChanged);
    // A name outside the table is ignored: the scheme stays indigo, nothing is stored and no
    // signal is sent.
    theme.setThemeColorScheme("green");
    EXPECT_EQ(theme.themeColorScheme(), "indigo");
    EXPECT_FALSE(prefs().containsKey("themeColorScheme"));
    EXPECT_EQ(changed.count(), 0);
    // The lookup for an unknown name gives purple's primary, although the service itself starts
    // with indigo.
    EXPECT_EQ(rgba(ThemeService::getColorSchemePrimary("green")), 0xFF6849DDu);
    EXPECT_EQ(rgba(ThemeService::getColorSchemePrimary("custom")), 0xFF6366F1u); // the current primary
}

TEST_F(ThemeSchemes, CustomWithoutColoursShowsPurpleAndIsRepairedAfterRestart)
{
    ThemeService &theme = startTheme();
    theme.setThemeColorScheme("custom");
    EXPECT_EQ(theme.themeColorScheme(), "custom");
    // With no custom colours set, all three getters take purple's values for the running session.
    EXPECT_EQ(rgba(theme.primaryColor()), 0xFF6849DDu);
    EXPECT_EQ(rgba(theme.secondaryColor()), 0xFF8A74C4u);
    EXPECT_EQ(rgba(theme.tertiaryColor()), 0xFFE0D7FFu);

    // Loading is stricter than choosing: the stored "custom" has no colours beside it, so the next
    // start replaces it with indigo.
    restart();
    ThemeService &again = startTheme();
    EXPECT_EQ(again.themeColorScheme(), "indigo");
    EXPECT_EQ(prefs().getString("themeColorScheme"), "indigo");
}

TEST_F(ThemeSchemes, ASchemeChangeReachesBothBrightnesses)
{
    ThemeService &theme = startTheme();
    QSignalSpy changed(&theme, &ThemeService::themeChanged);
    theme.setThemeColorScheme("rose");
    ASSERT_TRUE(testsupport::waitUntil([&] { return changed.count() >= 1; }, 2000)); // stored, rebuilt
    // Toggling right after the scheme change shows that the dark look was rebuilt with rose too,
    // not only the light one in use at that moment.
    theme.toggleTheme(); // now dark
    ASSERT_TRUE(theme.isDarkMode());
    EXPECT_EQ(rgba(theme.currentTheme().primary), 0xFFF43F5Eu);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Highlight)), 0xFFF43F5Eu);
}

// ---- custom colours ----

// Reference HSL round trip written from the textbook formulas, independent of QColor.
struct Hsl {
    // All three lie between 0 and 1; the hue is a fraction of a full turn, not degrees.
    double h, s, l;
};
// For 0xFF6366F1 the channels are 99, 102 and 241, which gives l = 340 / 510 = 0.667, s = 142 /
// 170 = 0.835 and h = 3.979 / 6 = 0.663.
Hsl toHsl(QRgb c)
{
    const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2, d = mx - mn;
    // Greys have no hue, and the divisions below would be by zero. Black and white leave here too,
    // so neither denominator for s can be zero.
    if (d == 0)
        return {0, 0, l};
    const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The largest channel picks the third of the colour circle, at offset 0, 2 or 4 sixths. The
    // extra 6 keeps a red with more blue than green from getting a negative hue.
    double h = mx == r ? (g - b) / d + (g < b ? 6 : 0) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
    return {h / 6, s, l};
}
// The inverse of toHsl(); alpha is handed in separately because Hsl does not carry it.
QRgb fromHsl(Hsl x, int alpha)
{
    // Gives one channel's level at position t on the circle: rising from p to q, staying at q,
    // falling back, then resting at p.
    auto hue = [](double p, double q, double t) {
        // Callers shift a hue between 0 and 1 by at most a third, so a single step brings t back
        // into range.
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // With zero saturation all three channels equal the lightness, so a grey is finished here.
    double r = x.l, g = x.l, b = x.l;
    if (x.s != 0) {
        // q is the highest channel level and p the lowest, and their average is the lightness.
        // Pure red has l = 0.5 and s = 1, so q = 1 and p = 0.
        const double q = x.l < 0.5 ? x.l * (1 + x.s) : x.l + x.s - x.l * x.s;
        const double p = 2 * x.l - q;
        // Red and blue are read a third of a turn to either side of green.
        r = hue(p, q, x.h + 1.0 / 3);
        g = hue(p, q, x.h);
        b = hue(p, q, x.h - 1.0 / 3);
    }
    return qRgba(int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)), alpha);
}
// Calculates the expected second or third colour by scaling saturation and lightness. The grey
// 0xFF808080 with factor 1.1 becomes 128 * 1.1 = 140.8, so 141 in each channel.
QRgb derive(QRgb c, double sFactor, double lFactor)
{
    Hsl x = toHsl(c);
    x.s = std::clamp(x.s * sFactor, 0.0, 1.0);
    // Without the limit, white would get a lightness of 1.1 and channels above 255. 0xFFF0F0FF
    // also goes past 1 (0.971 * 1.1) and ends as white.
    x.l = std::clamp(x.l * lFactor, 0.0, 1.0);
    return fromHsl(x, qAlpha(c));
}
// Allows a difference of 1 per channel for rounding in the two calculations. Alpha is copied, not
// calculated, so it must match exactly.
void expectNear(QRgb actual, QRgb expected)
{
    EXPECT_NEAR(qRed(actual), qRed(expected), 1) << std::hex << actual << " vs " << expected;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 1) << std::hex << actual << " vs " << expected;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 1) << std::hex << actual << " vs " << expected;
    EXPECT_EQ(qAlpha(actual), qAlpha(expected));
}

using CustomColours = DesignFixture;

TEST_F(CustomColours, OneColourDerivesSecondAndThirdInHsl)
{
    ThemeService &theme = startTheme();
    // Besides two ordinary colours: white and black as the lightness limits, a grey without hue, a
    // half-transparent red to follow alpha, and a near-white that reaches the lightness limit.
    const QRgb inputs[] = {0xFF6366F1, 0xFF10B981, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x80FF0000, 0xFFF0F0FF};
    for (QRgb input : inputs) {
        SCOPED_TRACE(QString::number(input, 16).toStdString());
        theme.setCustomColorScheme({QColor::fromRgba(input)});
        ASSERT_EQ(theme.customColorScheme.size(), 3);
        // The given colour is compared exactly; only the derived ones may be off by a rounding
        // step.
        EXPECT_EQ(rgba(theme.primaryColor()), input);
        expectNear(rgba(theme.secondaryColor()), derive(input, 0.7, 1.1));
        expectNear(rgba(theme.tertiaryColor()), derive(input, 0.5, 1.2));
        EXPECT_EQ(theme.themeColorScheme(), "custom");
        EXPECT_EQ(prefs().getString("themeColorScheme"), "custom");
        // Must be stored as a positive number: 0xFF6366F1 as 4284704497, not as its negative
        // 32-bit form.
        EXPECT_EQ(prefs().getInt("customPrimaryColor"), qint64(input));
        // Compared with the colour the service shows, not with the reference, so no rounding
        // tolerance is needed.
        EXPECT_EQ(prefs().getInt("customSecondaryColor"), qint64(rgba(theme.secondaryColor())));
        EXPECT_EQ(prefs().getInt("customTertiaryColor"), qint64(rgba(theme.tertiaryColor())));
    }
}

TEST_F(CustomColours, TwoColoursDropTheSecondAndThreeAreTakenAsGiven)
{
    ThemeService &theme = startTheme();
    // Two colours are not a full set. The green is dropped, and the second is derived as if only
    // the first had been given.
    theme.setCustomColorScheme({QColor::fromRgba(0xFF6366F1), QColor::fromRgba(0xFF00FF00)});
    expectNear(rgba(theme.secondaryColor()), derive(0xFF6366F1, 0.7, 1.1));

    // The fourth colour is ignored; the third is used exactly as given.
    theme.setCustomColorScheme({QColor::fromRgba(0xFF111111), QColor::fromRgba(0xFF222222),
                                QColor::fromRgba(0xFF333333), QColor::fromRgba(0xFF444444)});
    EXPECT_EQ(theme.customColorScheme.size(), 3);
    EXPECT_EQ(rgba(theme.tertiaryColor()), 0xFF333333u);

    QSignalSpy changed(&theme, &ThemeService::themeChanged);
    // An empty list is no request to clear: the earlier colours stay and nothing is announced.
    theme.setCustomColorScheme({});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rgba(theme.primaryColor()), 0xFF111111u);
}

TEST_F(CustomColours, OpaqueWhiteSurvivesARestart)
{
    startTheme().setCustomColorScheme({QColor(Qt::white)});
    restart();
    ThemeService &theme = startTheme();
    // The scheme must still be custom after loading; had white been taken for a missing colour,
    // this would be indigo.
    EXPECT_EQ(theme.themeColorScheme(), "custom");
    EXPECT_EQ(rgba(theme.primaryColor()), 0xFFFFFFFFu);
}

// ---- light, dark and the system ----

using ThemeMode = DesignFixture;

TEST_F(ThemeMode, FollowsTheSystemWithoutStoringTheMode)
{
    ThemeService &theme = startTheme();
    ASSERT_TRUE(theme.followSystem());
    int watched = 0;
    QObject context;
    ThemeWatch::onThemeChanged(&context, [&] { ++watched; });

    // The results are read straight after this call, so the service must react to the system
    // within it, without a turn of the event loop.
    system.setDark(true);
    EXPECT_TRUE(theme.isDarkMode());
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFF0F172Au);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::WindowText)), 0xFFF8FAFCu);
    // A lower bound, because one switch of brightness may notify watchers more than once.
    EXPECT_GE(watched, 1);
    // Storing a mode taken from the system would make it look like the user's own choice.
    EXPECT_FALSE(prefs().containsKey("isDarkMode"));

    // Going back checks that the palette is rebuilt in both directions, not just darkened once.
    system.setDark(false);
    EXPECT_FALSE(theme.isDarkMode());
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFFF8FAFCu);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::WindowText)), 0xFF1E293Bu);
}

TEST_F(ThemeMode, IgnoresTheSystemWhenNotFollowing)
{
    ThemeService &theme = startTheme();
    theme.setFollowSystem(false);
    EXPECT_FALSE(prefs().getBool("followSystemTheme", true));
    system.setDark(true);
    EXPECT_FALSE(theme.isDarkMode());

    // The system turned dark while it was being ignored. Following again must take up its present
    // state at once, since no further change will arrive.
    theme.setFollowSystem(true);
    EXPECT_TRUE(theme.isDarkMode());
}

TEST_F(ThemeMode, ToggleStopsFollowingAndStoresTheFlippedMode)
{
    // Starts dark, so the flipped mode is light and the stored false can be told from the fallback
    // true.
    system.setDark(true);
    ThemeService &theme = startTheme();
    ASSERT_TRUE(theme.isDarkMode());
    theme.toggleTheme();
    EXPECT_FALSE(theme.followSystem());
    EXPECT_FALSE(theme.isDarkMode());
    // Following must be switched off as well, or the system's dark mode would undo the toggle.
    EXPECT_FALSE(prefs().getBool("followSystemTheme", true));
    EXPECT_FALSE(prefs().getBool("isDarkMode", true));
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFFF8FAFCu);
}

TEST_F(ThemeMode, LeavingFollowSystemKeepsTheModeAcrossARestart)
{
    // An outdated choice that differs from the dark mode shown while following.
    runTask(prefs().setBool("isDarkMode", false));
    system.setDark(true);
    ThemeService &theme = startTheme();
    ASSERT_TRUE(theme.isDarkMode());
    // Must store the mode now on screen, replacing the outdated false; otherwise the app would
    // turn light at the next start.
    theme.setFollowSystem(false);

    restart();
    // With the system light, a dark result after the restart can only come from the store.
    system.setDark(false);
    ThemeService &again = startTheme();
    EXPECT_FALSE(again.followSystem());
    EXPECT_TRUE(again.isDarkMode());
}

TEST_F(ThemeMode, AppliesTheStoredModeWhenReady)
{
    runTask(prefs().setBool("followSystemTheme", false));
    runTask(prefs().setBool("isDarkMode", true));
    // No setter is called afterwards, so starting the service must by itself apply the palette.
    startTheme();
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFF0F172Au);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Base)), 0xFF1E293Bu);
}

TEST_F(ThemeMode, RealSystemLayerProbesWithoutDisturbingTheAppPalette)
{
    // Uses the real layer in place of the fixture's controllable one, to see it work beside a
    // palette the app has set itself.
    fw::PaletteColorScheme real;
    auto &theme = fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&real));
    testsupport::spinEvents(0);
    theme.toggleTheme(); // our dark palette now hides the platform's light one
    ASSERT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFF0F172Au);
    // Attached after the toggle, so only signals caused by the events below are counted.
    QSignalSpy changed(&real, &fw::SystemColorScheme::changed);

    QWidget widget;
    for (int i = 0; i < 3; ++i) {
        // Imitates the platform's notice of a theme change. It is sent several times, because
        // repeated probing must neither report a change nor leave a different palette behind.
        QEvent event(QEvent::ThemeChange);
        QCoreApplication::sendEvent(&widget, &event);
    }
    // Leaves time for work the events may have put off, so that a late signal would still be
    // caught.
    testsupport::spinEvents(10);
    EXPECT_FALSE(real.isDark()); // the offscreen platform is light
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFF0F172Au);
    // Had the app's own palette been mistaken for the system's, or the light system reported as
    // new, the mode could have changed here.
    EXPECT_TRUE(theme.isDarkMode());
}

// ---- background images ----

using Backgrounds = DesignFixture;

// Returns the path so that calls can be nested in the setter under test. EXPECT is used because
// ASSERT needs a function returning void.
QString writeImage(const QString &path, QColor colour)
{
    // Large enough to contain the pixel (5, 5) that the tests read back.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path));
    return path;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are on disk when the
    // caller continues.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST_F(Backgrounds, AssetPathSetsAndEmptyPathClears)
{
    ThemeService &theme = startTheme();
    // Needs at least two entries in the list of available images.
    const QString asset = ThemeService::availableBackgroundImages().at(1).assetPath;
    theme.setAssetBackgroundImage(asset);
    EXPECT_EQ(theme.backgroundImageType(), "asset");
    EXPECT_TRUE(theme.useCustomBackground());
    EXPECT_EQ(prefs().getString("customBackgroundImagePath"), asset);

    // An empty path is the way to remove the background; type, flag and path must all be cleared
    // together.
    theme.setAssetBackgroundImage("");
    EXPECT_EQ(theme.backgroundImageType(), "none");
    EXPECT_FALSE(theme.useCustomBackground());
    EXPECT_TRUE(theme.customBackgroundImagePath().isEmpty());
    EXPECT_EQ(prefs().getString("backgroundImageType"), "none");
    // The fallback true shows that false was really written and that the key is not merely
    // missing.
    EXPECT_FALSE(prefs().getBool("useCustomBackground", true));
    EXPECT_TRUE(theme.backgroundImage().isNull());
}

TEST_F(Backgrounds, ChosenFileIsCopiedUnderDocumentsAndShown)
{
    ThemeService &theme = startTheme();
    const QString picked = writeImage(fw::AppPaths::tempDir() + "/picked.png", Qt::red);
    ASSERT_TRUE(theme.setCustomBackgroundImage(picked));
    const QString kept = theme.customBackgroundImagePath();
    // Both sides are made absolute, so a different spelling of the same folder does not fail the
    // test.
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QDir(ThemeService::backgroundsDir()).absolutePath());
    EXPECT_TRUE(kept.startsWith(fw::AppPaths::documentsDir()));
    EXPECT_EQ(theme.backgroundImageType(), "file");
    EXPECT_EQ(prefs().getString("customBackgroundImagePath"), kept);

    // With the picked file gone, the image below can only come from the service's own copy.
    QFile::remove(picked);
    const QPixmap shown = theme.backgroundImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage().pixelColor(5, 5), QColor(Qt::red));

    // Choosing another image leaves only that one behind.
    ASSERT_TRUE(theme.setCustomBackgroundImage(writeImage(fw::AppPaths::tempDir() + "/second.png", Qt::blue)));
    // The replaced copy is deleted, so repeated choices do not fill the folder.
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(QDir(ThemeService::backgroundsDir()).entryList(QDir::Files).size(), 1);
}

// Two pictures chosen within one millisecond each get a copy of their own: the second is never
// left pointing at the picked file, which the temporary folder loses.
TEST_F(Backgrounds, TwoPicturesChosenInOneMillisecondEachGetTheirOwnCopy)
{
    // Holds time still, so both choices see the same millisecond and a file name made from the
    // time alone would clash.
    fw::ScopedManualClock clock;
    ThemeService &theme = startTheme();
    ASSERT_TRUE(theme.setCustomBackgroundImage(writeImage(fw::AppPaths::tempDir() + "/one.png", Qt::red)));
    const QString first = theme.customBackgroundImagePath();
    const QString picked = writeImage(fw::AppPaths::tempDir() + "/two.png", Qt::blue);
    ASSERT_TRUE(theme.setCustomBackgroundImage(picked));
    const QString second = theme.customBackgroundImagePath();
    EXPECT_NE(second, picked);
    EXPECT_EQ(QFileInfo(second).absolutePath(), QDir(ThemeService::backgroundsDir()).absolutePath());
    // The first copy must go even though both were made at the same instant, and without taking
    // the second with it.
    EXPECT_FALSE(QFile::exists(first));
    QFile::remove(picked);
    // Blue proves that the second copy holds the second picture and was not mixed up with the red
    // one.
    EXPECT_EQ(theme.backgroundImage().toImage().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(Backgrounds, GarbageFilesAreRefusedOrFallBackToNoImage)
{
    ThemeService &theme = startTheme();
    const QString garbage = fw::AppPaths::tempDir() + "/garbage.jpg";
    writeBytes(garbage, QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg", 24));
    QSignalSpy changed(&theme, &ThemeService::themeChanged);
    // Refused before anything changes: the type stays "none" and no signal is sent.
    EXPECT_FALSE(theme.setCustomBackgroundImage(garbage));
    EXPECT_EQ(theme.backgroundImageType(), "none");
    EXPECT_EQ(changed.count(), 0);

    // A good image that later turns into garbage on disk.
    ASSERT_TRUE(theme.setCustomBackgroundImage(writeImage(fw::AppPaths::tempDir() + "/ok.png", Qt::green)));
    // Overwrites the service's own copy, not the picked file, since only the copy is read from now
    // on.
    writeBytes(theme.customBackgroundImagePath(), QByteArray(4096, '\x42'));
    EXPECT_TRUE(theme.backgroundImage().isNull());

    // A stored path of garbage at start-up.
    runTask(prefs().setString("backgroundImageType", "file"));
    runTask(prefs().setBool("useCustomBackground", true));
    // Writes the preferences directly, bypassing the check in setCustomBackgroundImage() that
    // refuses this file.
    runTask(prefs().setString("customBackgroundImagePath", garbage));
    restart();
    ThemeService &again = startTheme();
    // Unlike an unknown colour scheme, the setting is not repaired: the type stays "file", and
    // only the image comes out null.
    EXPECT_EQ(again.backgroundImageType(), "file");
    EXPECT_TRUE(again.backgroundImage().isNull());
}

TEST_F(Backgrounds, StoredValuesOfTheWrongKindGiveNoBackground)
{
    // Each of the three keys holds another kind than expected. They are stored before
    // startTheme(), so the load has to deal with all of them.
    runTask(prefs().setInt("backgroundImageType", 2));
    runTask(prefs().setInt("useCustomBackground", 1));
    runTask(prefs().setBool("customBackgroundImagePath", true));
    ThemeService &theme = startTheme();
    EXPECT_EQ(theme.backgroundImageType(), "none");
    // The stored int 1 is not taken as true.
    EXPECT_FALSE(theme.useCustomBackground());
    EXPECT_TRUE(theme.customBackgroundImagePath().isEmpty());
    EXPECT_TRUE(theme.backgroundImage().isNull());
}

} // namespace
