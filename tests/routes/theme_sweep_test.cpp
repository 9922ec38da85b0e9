#include "route_sweep.h"
#include "theme_look.h"

#include "support/frozen_animation_clock.h"

#include "config/routes.h"
#include "design/contrast.h"
#include "global/services/study_settings_controller.h"
#include "global/services/theme_service.h"
#include "modules/mine/settings/study_settings_page.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/settings_card.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <optional>

using testsupport::spinEvents;

using namespace themelook;

class ThemeSweepTest : public RouteSweepFixture {
protected:
    PageLook settledLook(QWidget *page)
    {
        spinEvents(40);
        // Every blend the opening or the switch started is at its end, however slow the machine
        // (a wall-clock wait left the bottom bar's slide-in halfway under load).
        if (animations) {
            animations->step(kBlendsEndMs);
            animations->step(0);
        }
        return lookOf(page);
    }

    /// Qt's animation clock moved by the test alone, where a test installs it.
    std::optional<testsupport::SteppedAnimationClock> animations;
    static constexpr int kBlendsEndMs = 2000;

    void expectSameLook(const PageLook &switched, const PageLook &fresh, const char *what)
    {
        SCOPED_TRACE(what);
        const QStringList differences = colourDifferences(switched, fresh);
        EXPECT_TRUE(differences.isEmpty()) << differences.size() << " differences, first:\n"
                                           << differences.mid(0, 6).join(QLatin1Char('\n')).toStdString();
        const double share = differingShare(switched.picture, fresh.picture);
        EXPECT_LT(share, kPictureTolerance) << "pixels differing: " << share;
        if (!differences.isEmpty() || share >= kPictureTolerance) {
            const QString base = QString::fromStdString(routesweep::testName({ GetParam(), 0 }));
            screenshot(QStringLiteral("theme_sweep"), base + QStringLiteral("_switched"), nullptr, 0);
            const QString dir = testenv::artefactDir(QStringLiteral("theme_sweep"));
            testenv::savePng(switched.picture, QDir(dir).filePath(base + QStringLiteral("_switched_page.png")));
            testenv::savePng(fresh.picture, QDir(dir).filePath(base + QStringLiteral("_fresh_page.png")));
        }
    }
};

// Light, switched to dark, must look like the page opened in dark; that page switched back to
// light must look like the page first opened in light.
TEST_P(ThemeSweepTest, FollowsASwitchAtOnce)
{
    const QString name = routeName();
    animations.emplace();
    setDark(false);
    startSignedIn();
    QWidget *page = openRoute(name);
    ASSERT_NE(page, nullptr);
    const PageLook freshLight = settledLook(page);

    setDark(true);
    const PageLook switchedDark = settledLook(page);
    closeRoute();
    page = openRoute(name);
    ASSERT_NE(page, nullptr);
    const PageLook freshDark = settledLook(page);
    expectSameLook(switchedDark, freshDark, "light switched to dark");

    setDark(false);
    const PageLook switchedLight = settledLook(page);
    expectSameLook(switchedLight, freshLight, "dark switched to light");
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoute, ThemeSweepTest, ::testing::ValuesIn(routesweep::routeNames()), routesweep::testName);

// The switch on a page that toggles the theme itself: the page must end as if opened in the new
// theme, as it does when the theme changes from outside.
class InPageThemeToggleTest : public ThemeSweepTest {
protected:
    QWidget *openAdvanced()
    {
        QWidget *page = openRoute(routeName());
        if (!page)
            return nullptr;
        if (StudySettingsController *c = StudySettingsPage::controller())
            c->selectedCategoryIndex.set(2);
        spinEvents(400); // the tab's selection slides over
        return page;
    }

    void toggleOnPage(QWidget *page)
    {
        auto *toggle = page->findChild<SettingsSwitch *>(QStringLiteral("darkModeSwitch"));
        ASSERT_NE(toggle, nullptr);
        ASSERT_TRUE(toggle->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
        spinEvents(40);
    }

    /// Cards whose own picture (painted alone, as when only a card repaints) is of the other
    /// theme: grey on the dark page, or grey on the light one.
    static QStringList cardsOfTheOtherTheme(QWidget *page, bool dark)
    {
        QStringList out;
        for (SettingsCard *card : page->findChildren<SettingsCard *>()) {
            if (!card->isVisibleTo(page) || card->width() < 40)
                continue;
            const QImage picture = card->grab().toImage();
            const QColor fill = picture.pixelColor(picture.width() / 2, 5);
            const double luminance = Contrast::luminance(fill);
            if (dark ? luminance > 0.08 : luminance < 0.6)
                out << placeOf(card, page) + QStringLiteral(" ") + fill.name();
        }
        return out;
    }
};

TEST_P(InPageThemeToggleTest, TheAdvancedSettingsSwitchRestylesThePageFully)
{
    setDark(false);
    startSignedIn();
    QWidget *page = openAdvanced();
    ASSERT_NE(page, nullptr);
    settledLook(page);

    // Each way: switched on the page, then the page opened afresh in the theme it switched to.
    for (bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "switched to dark on the page" : "switched to light on the page");
        toggleOnPage(page);
        ASSERT_EQ(ThemeService::to()->isDarkMode(), dark);
        {
            const QStringList grey = cardsOfTheOtherTheme(page, dark);
            EXPECT_TRUE(grey.isEmpty()) << grey.join(QLatin1Char('\n')).toStdString();
        }
        const PageLook switched = settledLook(page);
        closeRoute();
        page = openAdvanced();
        ASSERT_NE(page, nullptr);
        expectSameLook(switched, settledLook(page), dark ? "to dark" : "to light");
    }
}

INSTANTIATE_TEST_SUITE_P(AdvancedSettings, InPageThemeToggleTest,
    ::testing::Values(Routes::studySettings.toStdString()), routesweep::testName);
