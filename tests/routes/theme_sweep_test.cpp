#include "route_sweep.h"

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

namespace {

/// What a visible widget shows of the theme: its text and background colours and its style sheet.
struct WidgetLook {
    QString text;
    QRgb ink = 0;
    QRgb fill = 0;
    bool fills = false;
    bool showsText = false;
    QString sheet;
};

/// A page's look: each visible widget by its place in the tree, and the page's picture.
struct PageLook {
    QMap<QString, WidgetLook> widgets;
    QImage picture;
};

QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(w))
        return field->text() + field->placeholderText();
    if (const auto *edit = qobject_cast<const QTextEdit *>(w))
        return edit->toPlainText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return edit->toPlainText();
    return {};
}

/// "Class#name[n]/..." from the page down to `w`, n counting earlier siblings of the same class.
QString placeOf(const QWidget *w, const QWidget *page)
{
    QStringList steps;
    for (const QWidget *at = w; at && at != page; at = at->parentWidget()) {
        int index = 0;
        if (const QObject *parent = at->parent())
            for (const QObject *sibling : parent->children()) {
                if (sibling == at)
                    break;
                if (sibling->metaObject() == at->metaObject())
                    ++index;
            }
        steps.prepend(
            QStringLiteral("%1#%2[%3]").arg(QLatin1String(at->metaObject()->className()), at->objectName()).arg(index));
    }
    return steps.join(QLatin1Char('/'));
}

PageLook lookOf(QWidget *page)
{
    PageLook look;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page) || w->width() <= 0 || w->height() <= 0)
            continue;
        WidgetLook one;
        one.text = shownText(w);
        one.showsText = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
        one.ink = w->palette().color(w->foregroundRole()).rgba();
        one.fills = w->autoFillBackground();
        one.fill = w->palette().color(w->backgroundRole()).rgba();
        one.sheet = w->styleSheet();
        look.widgets.insert(placeOf(w, page), one);
    }
    look.picture = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return look;
}

/// Share of pixels of two same-sized pictures that differ clearly (a text or fill of another colour).
double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({ std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                std::abs(qBlue(pa[x]) - qBlue(pb[x])) });
            if (d > 60)
                ++differ;
        }
    }
    return double(differ) / (double(a.width()) * a.height());
}

QString hex(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexArgb);
}

/// Widgets whose colours differ between a page switched to a theme and one opened in it. A widget
/// whose text changed in between (a clock, a loaded list) is compared by its colours only when
/// its text is the same.
QStringList colourDifferences(const PageLook &switched, const PageLook &fresh)
{
    QStringList out;
    for (auto it = fresh.widgets.cbegin(); it != fresh.widgets.cend(); ++it) {
        const auto other = switched.widgets.constFind(it.key());
        if (other == switched.widgets.cend() || other->text != it->text)
            continue;
        if (it->showsText && other->ink != it->ink)
            out << QStringLiteral("%1 \"%2\": text %3, opened fresh %4")
                       .arg(it.key(), it->text.left(30), hex(other->ink), hex(it->ink));
        if ((other->fills || it->fills) && other->fill != it->fill)
            out << QStringLiteral("%1: fill %2, opened fresh %3").arg(it.key(), hex(other->fill), hex(it->fill));
        if (other->sheet != it->sheet)
            out << QStringLiteral("%1: style sheet \"%2\", opened fresh \"%3\"")
                       .arg(it.key(), other->sheet.left(80), it->sheet.left(80));
    }
    return out;
}

// A share of clearly different pixels above this is a page that kept colours of the other
// theme; below it, what moves by itself (a caret, a spinner) between two openings.
constexpr double kPictureTolerance = 0.004;

} // namespace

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
