/*
 * Drives the app bars as a user would: each bar is built by the factory or from a fields struct,
 * given a size, then clicked at rectangles it reports about itself, and the outcome is read from
 * callback counters or from the navigator's current route. The navigator is a single shared
 * instance, so the fixture gives it a host and a fresh one-entry stack before a test and takes the
 * host away afterwards. Placement tests compare reported geometry with fixed numbers, while the
 * drawing tests turn the widget into an image and look at its pixels.
 */
#include "widgets/widget_fixture.h"

#include "design/app_icon.h"
#include "design/app_logo.h"
#include "framework/navigator.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/unified_app_bar_button.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

namespace {

class AppBarTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Tests such as the leading-tap one read the current route straight after navigating,
        // without spinning the event loop, so the navigator is set up without animations.
        auto &nav = fw::Navigator::instance();
        nav.setAnimationsEnabled(false);
        nav.setHost(&host);
        auto page = [](const QString &name) {
            fw::RoutePage route;
            route.name = name;
            route.page = [](const fw::RouteContext &c) { return new QLabel(c.location); };
            return route;
        };
        // "/home" is registered although the tests start elsewhere: the simple bar opens it when
        // there is nothing to go back to.
        nav.setRoutes({ page("/home"), page("/a"), page("/b") });
        // Leaves "/a" as the sole stack entry, so canBack() is false until a test pushes another
        // route.
        pending.push_back(nav.offAllNamed("/a"));
    }

    void TearDown() override
    {
        // The navigator outlives the fixture, and `host` is destroyed with it; detaching here
        // keeps the navigator from holding a dangling pointer.
        fw::Navigator::instance().setHost(nullptr);
        WidgetFixture::TearDown();
    }

    // The click goes to the bar itself in the bar's own coordinates, so it exercises the bar's hit
    // testing rather than a child widget's.
    static void tap(UnifiedAppBar &bar, const QRect &r) { QTest::mouseClick(&bar, Qt::LeftButton, {}, r.center()); }

    QStackedWidget host;
    // Holds the tasks returned by navigation calls, which no test awaits. Being declared after
    // `host`, it is destroyed before it.
    std::vector<QCoro::Task<QVariant>> pending;
};

TEST_F(AppBarTest, LeadingTapRunsTheCallbackOrGoesBack)
{
    auto &nav = fw::Navigator::instance();
    // Puts "/b" above "/a", so that going back has a visible effect.
    pending.push_back(nav.toNamed("/b"));
    ASSERT_EQ(nav.currentRoute(), "/b");

    int pressed = 0;
    std::unique_ptr<UnifiedAppBar> custom(AppBarFactory::standard("词典", {}, nullptr, nullptr, [&] { ++pressed; }));
    custom->resize(600, custom->sizeHint().height());
    tap(*custom, custom->leadingRect());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(nav.currentRoute(), "/b") << "the callback replaces going back";

    std::unique_ptr<UnifiedAppBar> plain(AppBarFactory::standard("词典"));
    plain->resize(600, plain->sizeHint().height());
    tap(*plain, plain->titleRect()); // the title is not a button
    EXPECT_EQ(nav.currentRoute(), "/b");
    // With no callback given, the same tap pops "/b" and uncovers "/a".
    tap(*plain, plain->leadingRect());
    EXPECT_EQ(nav.currentRoute(), "/a");
}

TEST_F(AppBarTest, SimpleLookOnTheFirstRouteOpensHome)
{
    auto &nav = fw::Navigator::instance();
    ASSERT_FALSE(nav.canBack());
    std::unique_ptr<UnifiedAppBar> bar(AppBarFactory::simple("开发者工具"));
    bar->resize(600, 80);
    tap(*bar, bar->leadingRect());
    EXPECT_TRUE(testsupport::waitUntil([&] { return nav.currentRoute() == "/home"; }, 2000));
    // "/home" is pushed on top of "/a" rather than replacing it.
    EXPECT_EQ(nav.stackLocations(), (QStringList{ "/a", "/home" }));
}

TEST_F(AppBarTest, LeadingBoxAndTitlePlacement)
{
    struct Case {
        const char *label;
        bool withLeading;
        bool hideBack;
        bool box;
        int titleLeft;
    };
    // Panel at 16, 12 of inner space: content starts at 28; a box adds 40 + 12.
    for (const Case &c : { Case{ "Default", false, false, true, 80 }, Case{ "LeadingAndHidden", true, true, true, 80 },
             Case{ "HiddenNoLeading", false, true, false, 28 } }) {
        SCOPED_TRACE(c.label);
        UnifiedAppBarFields f;
        f.title = QStringLiteral("标题");
        f.hideBackButton = c.hideBack;
        // The bar takes the label as its child, which is why findChild() below can find it and
        // nothing here deletes it.
        f.leading = c.withLeading ? new QLabel(QStringLiteral("L")) : nullptr;
        UnifiedAppBar bar(std::move(f));
        bar.resize(600, 80);
        // hideBackButton removes just the arrow: the box disappears when it is set and there is no
        // leading widget, so "LeadingAndHidden" still has its title at 28 + 40 + 12 = 80.
        EXPECT_EQ(bar.hasLeadingBox(), c.box);
        EXPECT_EQ(bar.leadingRect().isEmpty(), !c.box);
        EXPECT_EQ(bar.titleRect().left(), c.titleLeft);
        if (c.withLeading) {
            auto *leading = bar.findChild<QLabel *>();
            ASSERT_NE(leading, nullptr);
            EXPECT_TRUE(bar.leadingRect().contains(leading->geometry()));
        }
    }
}

TEST_F(AppBarTest, HeightIs80PlusTheBottomAndTheBottomSitsUnderTheBar)
{
    auto *strip = new QWidget;
    strip->setFixedHeight(40);
    std::unique_ptr<UnifiedAppBar> with(AppBarFactory::standard("听力训练", {}, strip));
    std::unique_ptr<UnifiedAppBar> without(AppBarFactory::standard("听力训练"));
    // 80 for the bar plus the strip's fixed 40.
    EXPECT_EQ(with->sizeHint().height(), 120);
    EXPECT_EQ(without->sizeHint().height(), 80);
    with->resize(500, with->sizeHint().height());
    // The strip's geometry is read after showing, when the bar has been laid out; it then spans
    // the bar's full 500 px width.
    with->show();
    EXPECT_EQ(strip->geometry(), QRect(0, 80, 500, 40));
}

TEST_F(AppBarTest, HomeLookShowsTheAppLogoAndRoutesTaps)
{
    int logo = 0, avatar = 0;
    std::unique_ptr<UnifiedAppBar> bar(AppBarFactory::home([&] { ++logo; }, [&] { ++avatar; }));
    bar->resize(640, 80);
    EXPECT_EQ(bar->title(), "Zorvik");
    EXPECT_TRUE(bar->hideBackButton());
    const QImage image = render(*bar);
    // The expected art is drawn at the width the bar reports for its logo, so equal offsets in
    // both pictures can be compared. The tolerance of 6 absorbs small rendering differences.
    const QImage art = AppLogo::image(bar->logoRect().width(), 12);
    for (const QPoint at : { QPoint(6, 20), QPoint(20, 20), QPoint(30, 12) })
        EXPECT_TRUE(near(image.pixelColor(bar->logoRect().topLeft() + at), art.pixelColor(at), 6))
            << at.x() << "," << at.y();
    tap(*bar, bar->logoRect());
    tap(*bar, bar->avatarRect());
    EXPECT_EQ(logo, 1);
    EXPECT_EQ(avatar, 1);
}

TEST_F(AppBarTest, BusyButtonIgnoresTapsUntilTheFlagClears)
{
    int taps = 0;
    // The final `true` creates the button already loading, so the first click must be swallowed.
    UnifiedAppBarButton button(
        Icons::refresh, [&] { ++taps; }, std::nullopt, true);
    button.show();
    EXPECT_EQ(button.size(), QSize(48, 36));
    EXPECT_TRUE(button.spinner()->isVisible());
    // (18, 18) is the middle of the 36 × 36 button; the other 12 px of the 48 px width are margin,
    // where the click at x = 42 lands.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(taps, 0);
    button.setLoading(false);
    EXPECT_FALSE(button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(42, 18)); // the right margin is not the button
    EXPECT_EQ(taps, 1);
}

TEST_F(AppBarTest, ButtonTooltipAndTint)
{
    UnifiedAppBarButton plain(Icons::settings);
    UnifiedAppBarButton tipped(Icons::settings, {}, QStringLiteral("设置"), false, QColor(Qt::red));
    EXPECT_TRUE(plain.toolTip().isEmpty());
    EXPECT_EQ(tipped.toolTip(), "设置");
    EXPECT_EQ(plain.tint(), DesignTokens::primary());
    EXPECT_EQ(tipped.tint(), QColor(Qt::red));
    theme->setThemeColorScheme("emerald");
    // The untinted button has to pick up the new primary by itself, since nothing sets its tint
    // again; the wait allows for the change arriving over several events.
    EXPECT_TRUE(testsupport::waitUntil([&] { return plain.tint() == QColor::fromRgba(0xFF10B981); }, 2000));
    // Fill: the tint at 10% over nothing.
    const QImage image = render(plain);
    const QColor fill = image.pixelColor(18, 4);
    // 10% of 255 is 25.5, hence 26. Green above red then shows that the fill uses the new colour
    // (green 185, red 16).
    EXPECT_NEAR(fill.alpha(), 26, 3);
    EXPECT_GT(fill.green(), fill.red());
}

} // namespace

namespace {

/// The box of white ink inside `box` of a picture of the bar (the leading box is a primary
/// gradient, its icon white).
QRectF appBarInkBounds(const QImage &image, const QRect &box)
{
    // `box` is in logical pixels and the image in device pixels, so the loops scale up and the
    // result is scaled back. QRect's bottom() and right() are the last pixel inside, hence the +
    // 1: at ratio 2 a 40 px box starting at 28 is scanned from 56 up to, but not including, 136.
    const qreal ratio = image.devicePixelRatio();
    QRectF bounds;
    for (int y = int(box.top() * ratio); y < int((box.bottom() + 1) * ratio); ++y) {
        for (int x = int(box.left() * ratio); x < int((box.right() + 1) * ratio); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Whiteness above the gradient: the icon's coverage.
            const qreal ink = std::max(0.0, std::min({ c.redF(), c.greenF(), c.blueF() }) - 0.55) / 0.45;
            // The smallest channel maps 0.55 to 0 and 1.0 to 1, so 0.1 means a smallest channel of
            // about 0.595. Fainter antialiased edges are left out.
            if (ink > 0.1)
                bounds |= QRectF(x, y, 1, 1);
        }
    }
    // When no pixel qualifies the result stays empty, which the caller asserts against before
    // using its centre.
    return QRectF(bounds.topLeft() / ratio, bounds.size() / ratio);
}

} // namespace

// The back arrow (whose ink sits left of its em box's middle) and a leading widget stand in the
// middle of the leading box.
TEST_F(AppBarTest, TheLeadingIconStandsInTheMiddleOfItsBox)
{
    struct Case {
        const char *label;
        int leadingSize; // 0: the bar's own back arrow
        qreal tolerance; // an odd size cannot sit closer than half a pixel
        bool tile = false; // a box-sized tile centring a smaller mark in its layout
    };
    // In a 40 px box a 20 px widget leaves 10 on each side, while 21 leaves 19 to split, so
    // whole-pixel placement is half a pixel off; 0.51 admits exactly that.
    for (const Case &c : { Case{ "back arrow", 0, 0.3 }, Case{ "even widget", 20, 0.01 },
             Case{ "odd widget", 21, 0.51 }, Case{ "box-sized tile", 20, 0.01, true } }) {
        SCOPED_TRACE(c.label);
        UnifiedAppBarFields f;
        f.title = QStringLiteral("标题");
        if (c.tile) {
            // Its size hint is the mark's; its fixed size is the box's.
            auto *tile = new QWidget;
            tile->setFixedSize(40, 40);
            auto *mark = new QWidget;
            mark->setFixedSize(c.leadingSize, c.leadingSize);
            // A plain QWidget paints no background of its own; filling it with a white window
            // colour gives the ink scan something to find.
            mark->setAutoFillBackground(true);
            QPalette pal = mark->palette();
            pal.setColor(QPalette::Window, Qt::white);
            mark->setPalette(pal);
            auto *centre = new QHBoxLayout(tile);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(mark, 0, Qt::AlignCenter);
            f.leading = tile;
        } else if (c.leadingSize > 0) {
            auto *leading = new QWidget;
            leading->setFixedSize(c.leadingSize, c.leadingSize);
            leading->setAutoFillBackground(true);
            QPalette pal = leading->palette();
            pal.setColor(QPalette::Window, Qt::white);
            leading->setPalette(pal);
            f.leading = leading;
        }
        // Copied out before `f` is moved from, so the tile's geometry can be checked later.
        QWidget *leadingView = f.leading;
        UnifiedAppBar bar(std::move(f));
        bar.resize(600, 80);
        bar.show(); // the bar places its leading view as it is laid out on screen
        QCoreApplication::processEvents();
        const QImage image = bar.grab().toImage();
        const QRect box = bar.leadingRect();
        if (c.tile)
            EXPECT_EQ(leadingView->geometry(), box) << "the tile fills the box";
        const QRectF ink = appBarInkBounds(image, box);
        ASSERT_FALSE(ink.isEmpty());
        // QRectF gives the true middle: for a 40 px box at 28 it is 48, where QRect::center()
        // would round down to 47.
        const QPointF middle = QRectF(box).center();
        EXPECT_NEAR(ink.center().x(), middle.x(), c.tolerance) << ink.left() << "–" << ink.right();
        EXPECT_NEAR(ink.center().y(), middle.y(), c.tolerance) << ink.top() << "–" << ink.bottom();
    }
}

// The pages' badge: an icon of the icon fonts, white on the primary box, in the box's middle.
TEST_F(AppBarTest, AGlyphIconBadgeIsCentredInTheLeadingBox)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (int size : { 18, 21, 24 }) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(size).arg(dark ? "dark" : "light").toStdString());
            auto *icon = new GlyphIcon(Icons::translate, size, Qt::white);
            std::unique_ptr<UnifiedAppBar> bar(AppBarFactory::standard(QStringLiteral("俄语词典"), {}, nullptr, icon));
            bar->resize(700, bar->sizeHint().height());
            // The bar has not been shown at this point, so the geometry checks rely on the resize
            // alone having placed the icon.
            const QRect box = bar->leadingRect();
            EXPECT_EQ(icon->size(), QSize(size, size)) << "drawn whole";
            EXPECT_TRUE(box.contains(icon->geometry())) << "not clipped by the box";
            EXPECT_NEAR(QRectF(icon->geometry()).center().x(), QRectF(box).center().x(), 0.51);
            EXPECT_NEAR(QRectF(icon->geometry()).center().y(), QRectF(box).center().y(), 0.51);
            // One picture per theme is enough to look at, so the other sizes are not saved.
            if (size == 18) {
                const QImage image = bar->grab().toImage();
                testenv::savePng(image, QDir(testenv::artefactDir(QStringLiteral("widgets_bars")))
                               .filePath(QStringLiteral("glyph_badge_%1.png").arg(dark ? "dark" : "light")));
            }
        }
    }
}
