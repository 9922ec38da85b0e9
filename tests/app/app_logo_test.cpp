/*
 * Checks that the logo painted by `AppLogo` agrees with the SVG drawing, with its raster copies
 * and with what the running app shows on its pages. Logo comparisons on pages and raster files end
 * in `appLogoDistance`, a score from 0 (same colours) to 255 (no comparison possible), and each
 * caller sets its own limit. The artwork tests work on images alone, while the fixture test starts
 * one app and walks it from splash through terms, home, login and registration to about. That walk
 * is sequential: each stage relies on the page the previous one reached. The last test leaves the
 * pages and checks how the logo blends at partial opacity.
 */
#include "modules/home/home_fixture.h"

#include "config/routes.h"
#include "design/app_logo.h"
#include "modules/home/home_page.h"
#include "modules/home/views/home_sidebar.h"
#include "modules/settings/about/about_page.h"
#include "modules/splash/splash_page.h"
#include "modules/splash/startup_optimizer.h"
#include "modules/terms/terms_agreement_page.h"
#include "modules/terms/views/terms_logo.h"
#include "support/images.h"
#include "support/test_env.h"
#include "widgets/account/auth_logo.h"
#include "widgets/unified_app_bar.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using testsupport::spinEvents;
using testsupport::waitUntil;

/// Mean difference per channel (0–255) between the middle of `shown` inside `box` and the logo
/// drawn alone at that size. The middle keeps clear of each place's own corners and glow.
double appLogoDistance(const QImage &shown, const QRectF &box, qreal radius)
{
    // `box` is in the widget's units but `pixel` below counts image pixels, so the two line up
    // only when the grab has a device pixel ratio of 1.
    const int side = qRound(box.width());
    // Both images become non-premultiplied ARGB32, so channels are compared as plain colours.
    // Alpha itself is not part of this score.
    const QImage reference = AppLogo::image(side, radius).convertToFormat(QImage::Format_ARGB32);
    const QImage image = shown.convertToFormat(QImage::Format_ARGB32);
    // A fifth is cut from each side: for side 160 the inset is 32, so x and y run from 32 to 127
    // and 9216 pixels are compared.
    const int inset = side / 5;
    double sum = 0;
    int n = 0;
    for (int y = inset; y < side - inset; ++y) {
        for (int x = inset; x < side - inset; ++x) {
            const QPoint at = box.topLeft().toPoint() + QPoint(x, y);
            // A box reaching outside the image gets the worst score at once, so a logo that is cut
            // off cannot pass on its remaining pixels.
            if (!image.rect().contains(at))
                return 255;
            const QRgb a = image.pixel(at);
            const QRgb b = reference.pixel(x, y);
            sum += (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)))
                / 3.0;
            ++n;
        }
    }
    // An empty box samples nothing; 255 avoids dividing by zero and fails the callers' limits.
    return n ? sum / n : 255;
}

/// Whether `widget` shows the logo in `box` (its own coordinates).
::testing::AssertionResult showsAppLogo(QWidget *widget, const QRectF &box, qreal radius)
{
    if (!widget)
        return ::testing::AssertionFailure() << "no widget";
    // `grab` renders the widget together with its children, so the logo may be painted by either.
    // The limit of 10 leaves room for small rendering differences.
    const double distance = appLogoDistance(widget->grab().toImage(), box, radius);
    if (distance < 10)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widget->metaObject()->className() << " differs from the logo by "
                                         << distance;
}

double rasterDistance(const QImage &file, int side, qreal radius)
{
    // A missing resource loads as a null image. The width must match because the reference is
    // drawn at `side` and pixels are compared one to one, without scaling.
    if (file.isNull() || file.width() != side)
        return 255;
    return appLogoDistance(file, QRectF(0, 0, side, side), radius);
}

class AppLogoTest : public HomeFixture {
protected:
    void shot(const QString &name)
    {
        // Lets pending events, repaints among them, run before the grab. `app` must already be
        // set.
        spinEvents(60);
        testenv::savePng(app->window()->grab(),
            testenv::artefactDir(QStringLiteral("logo")) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

/// app_logo.svg as Qt Svg draws it, the way scripts/render-logo-images does.
QImage svgLogo(QSvgRenderer &svg, int side, qreal radius)
{
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the area outside the rounded clip is never
    // painted.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
        p.setClipPath(clip);
    }
    svg.render(&p, QRectF(0, 0, side, side));
    return out;
}

TEST(AppLogoArtwork, ThePaintedLogoIsTheDrawingInTheResources)
{
    // The app paints the shapes itself (no Qt Svg at start); an edit to the file alone shows here.
    QSvgRenderer svg(AppLogo::svgAsset);
    ASSERT_TRUE(svg.isValid()) << AppLogo::svgAsset.toStdString();
    for (const auto &[side, radius] : { std::pair{ 24, 6.0 }, std::pair{ 64, 0.0 }, std::pair{ 160, 40.0 },
             std::pair{ 512, 0.0 } }) {
        const QImage file = svgLogo(svg, side, radius);
        EXPECT_LT(appLogoDistance(file, QRectF(0, 0, side, side), radius), 1.5) << side;
        // The whole tile, corners and the stress mark included, not only its middle.
        const QImage painted = AppLogo::image(side, radius).convertToFormat(QImage::Format_ARGB32);
        const QImage expected = file.convertToFormat(QImage::Format_ARGB32);
        // Counts pixels whose worst channel, alpha included, is off by more than 48. The limit is
        // one in 200, rounded down: 2 pixels at side 24, 128 at side 160. A small misplaced shape
        // shows up here though it would hardly move a mean.
        int far = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = painted.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                far += std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                           std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b)) })
                    > 48;
            }
        EXPECT_LE(far, side * side / 200) << side << ": pixels far from the file's drawing";
    }
}

TEST(AppLogoArtwork, TheDrawingLoadsAndItsRasterCopiesAreMadeFromIt)
{
    // The copies other code reads by name show the same drawing (rerun scripts/render-logo-images
    // after changing it).
    const QImage jpg(QStringLiteral(":/lib/assets/images/app_logo_4x.jpg"));
    // JPEG has no transparency, so this copy is compared with the square logo; the two PNG copies
    // use a radius of a quarter of their side.
    EXPECT_LT(rasterDistance(jpg, 512, 0), 4) << "app_logo_4x.jpg";
    const QImage mask(QStringLiteral(":/lib/assets/images/mask_head.png"));
    EXPECT_LT(rasterDistance(mask, 256, 64), 4) << "mask_head.png";
    const QImage poster(QStringLiteral(":/assets/img/logo.png"));
    EXPECT_LT(rasterDistance(poster, 128, 32), 4) << "logo.png";
    // Tiny and large alike: the tile is not blank and the letter is white on it.
    for (int side : { 24, 160 }) {
        const QImage art = AppLogo::image(side, side / 4.0);
        // Top middle of the tile, (12, 3) at side 24, which lies clear of the rounded corners and
        // must be opaque.
        EXPECT_EQ(qAlpha(art.pixel(side / 2, side / 8)), 255) << side;
        int white = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                white += qRed(art.pixel(x, y)) > 230 && qGreen(art.pixel(x, y)) > 230 && qBlue(art.pixel(x, y)) > 230;
        // At least a twelfth of the tile must be nearly white: more than 48 pixels at side 24,
        // more than 2133 at side 160.
        EXPECT_GT(white, side * side / 12) << "the Z must stand out at " << side;
    }
}

TEST_F(AppLogoTest, EveryPlaceShowsTheOneLogoAndTheOptimiserFindsItsImages)
{
    // The optimiser is a single shared instance, so results left by an earlier test would satisfy
    // the waits below. The log capture also has to exist before the app starts, to catch its first
    // lines.
    StartupOptimizer::instance().isOptimized = false;
    StartupOptimizer::instance().preloadFutures.clear();
    LogCapture log(QStringLiteral("StartupOptimizer"));
    app = std::make_unique<App>();
    app->start();
    app->window()->resize(1280, 720);
    ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::splash; }));
    auto *splash = currentPage<SplashPage>();
    ASSERT_NE(splash, nullptr);
    // The splash logo changes scale and opacity; it matches the reference only once both have
    // practically reached 1.
    ASSERT_TRUE(
        waitUntil([splash] { return splash->shownScale() > 0.999 && splash->shownLogoOpacity() > 0.999; }, 5000));
    shot(QStringLiteral("splash"));
    EXPECT_TRUE(showsAppLogo(splash, splash->logoRect(), SplashPage::logoRadius));

    ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::termsAgreement; }, 10000));
    // The splash's optimiser has read both images by now, without a complaint.
    EXPECT_TRUE(waitUntil([] { return StartupOptimizer::instance().isOptimized; }));
    // The preload has to finish before the log is counted, or a late message would be missed.
    runTask(StartupOptimizer::instance().waitForPreloadCompletion());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("图片 ")), 0);
    // The asset paths carry no resource prefix, so ":/" is added to read them from the compiled-in
    // resources.
    for (const QString &path : StartupOptimizer::imageAssets())
        EXPECT_FALSE(QImageReader(QStringLiteral(":/") + path).read().isNull()) << path.toStdString();

    spinEvents(50);
    shot(QStringLiteral("terms"));
    auto *termsLogo = nav().currentPage()->findChild<TermsLogo *>();
    ASSERT_NE(termsLogo, nullptr);
    EXPECT_TRUE(showsAppLogo(termsLogo, termsLogo->logoRect(), termsLogo->side() / 4.0));

    runTask(sp->setBool(QStringLiteral("hasAgreedToTerms"), true));
    testsupport::replaceAllPages(Routes::home);
    ASSERT_TRUE(waitUntil([] { return nav().currentRoute() == Routes::home; }));
    spinEvents(50);
    for (bool dark : { false, true }) {
        setDark(dark);
        shot(dark ? QStringLiteral("home_app_bar_side_bar_dark") : QStringLiteral("home_app_bar_side_bar_light"));
    }
    setDark(false);
    auto *home = currentPage<HomePage>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(showsAppLogo(home->sidebar(), home->sidebar()->logoRect(), 14));
    UnifiedAppBar *homeBar = nullptr;
    // A page may hold several bars; only a visible one with a non-empty logo rectangle counts, and
    // the last such bar is used.
    for (auto *bar : home->findChildren<UnifiedAppBar *>())
        if (bar->isVisible() && !bar->logoRect().isEmpty())
            homeBar = bar;
    ASSERT_NE(homeBar, nullptr);
    EXPECT_TRUE(showsAppLogo(homeBar, homeBar->logoRect(), 12));

    for (const QString &route : { Routes::login, Routes::registerPage }) {
        push(route);
        ASSERT_TRUE(waitUntil([route] { return nav().currentRoute() == route; }));
        spinEvents(50);
        shot(route.mid(1));
        const QList<AuthLogo *> logos = nav().currentPage()->findChildren<AuthLogo *>();
        ASSERT_FALSE(logos.isEmpty()) << route.toStdString();
        for (AuthLogo *logo : logos)
            if (logo->isVisible())
                EXPECT_TRUE(showsAppLogo(logo, QRectF(logo->rect()), logo->width() / 4.0)) << route.toStdString();
        // Leaves the page again, so the next route is pushed from home as well.
        nav().back();
        spinEvents(20);
    }

    push(Routes::about);
    auto *about = currentPage<AboutPage>();
    ASSERT_NE(about, nullptr);
    spinEvents(50);
    for (bool dark : { false, true }) {
        setDark(dark);
        shot(dark ? QStringLiteral("about_dark") : QStringLiteral("about_light"));
    }
    setDark(false);
    EXPECT_TRUE(showsAppLogo(about->logo(), QRectF(about->logo()->rect()), 24));
}

// A fading logo fades as one layer: what shows is the whole logo blended over the page at the
// opacity, not its shapes each blended on their own (its glyph would let the tile show through).
TEST(AppLogoArtwork, AFadingLogoBlendsAsOneLayer)
{
    for (const qreal opacity : { 0.2, 0.5, 0.85 }) {
        for (const qreal scale : { 1.0, 1.3 }) {
            SCOPED_TRACE(QStringLiteral("opacity %1 scale %2").arg(opacity).arg(scale).toStdString());
            const QRectF box(10, 10, 96, 96);
            QImage faded(160, 160, QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::white);
            {
                // The inner block ends the painter before the image is read or drawn elsewhere.
                QPainter p(&faded);
                p.setOpacity(opacity);
                p.scale(scale, scale);
                AppLogo::paint(p, box, 24);
            }
            QImage layer(160, 160, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter p(&layer);
                p.scale(scale, scale);
                AppLogo::paint(p, box, 24);
            }
            // The expected result: the logo is painted opaque on a transparent layer, then the
            // layer is drawn once at the opacity. With a black tile and white letter at 0.5 over
            // white, the letter stays 255; shapes blended separately would give about 191.
            QImage expected(160, 160, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::white);
            {
                QPainter p(&expected);
                p.setOpacity(opacity);
                p.drawImage(0, 0, layer);
            }
            // Away from the rounded rim, where the layer's resampling may move an edge pixel.
            const QRect middle = QRectF(box.topLeft() * scale, box.size() * scale).toRect().adjusted(20, 20, -20, -20);
            EXPECT_LE(testsupport::largestChannelDifference(faded.copy(middle), expected.copy(middle)), 3);
        }
    }
}

} // namespace
