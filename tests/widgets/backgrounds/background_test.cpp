#include "widgets/widget_fixture.h"

#include "widgets/backgrounds/solid_image.h"

#include "design/design_tokens.h"
#include "widgets/app_background.h"
#include "widgets/modern_background_painter.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/tablet_adaptive_container.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <thread>

namespace {

class BackgroundTest : public WidgetFixture {
public:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(testenv::sandboxRoot()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    QString writeImage(const QString &name, QColor colour) { return writeSolidImage(name, colour); }
};

struct LookCase {
    const char *label;
    QString kind;
    std::function<QString(BackgroundTest &)> path;
    AppBackground::Look look;
    bool imageShown;
};

TEST_F(BackgroundTest, ChoosesItsLookFromTheBackgroundState)
{
    const QList<LookCase> cases = {
        { "NoBackground", "none", [](BackgroundTest &) { return QString(); }, AppBackground::Look::scaffold, false },
        { "InUseButPathEmpty", "file", [](BackgroundTest &) { return QString(); }, AppBackground::Look::scaffold,
            false },
        { "FileDeleted", "file",
            [](BackgroundTest &t) {
                const QString p = t.writeImage("gone.png", Qt::red);
                QFile::remove(p);
                return p;
            },
            AppBackground::Look::scaffold, false },
        { "AssetMissing", "asset", [](BackgroundTest &) { return QStringLiteral("lib/assets/beijing/none.jpg"); },
            AppBackground::Look::imageContainer, false },
        { "UnknownKind", "url", [](BackgroundTest &t) { return t.writeImage("k.png", Qt::red); },
            AppBackground::Look::scaffold, false },
        { "GarbageFile", "file", [](BackgroundTest &t) { return t.writeFile("bad.jpg", QByteArray(4096, '\x7f')); },
            AppBackground::Look::imageContainer, false },
        { "TruncatedJpeg", "file",
            [](BackgroundTest &t) { return t.writeFile("cut.jpg", QByteArray::fromHex("ffd8ffe000104a464946")); },
            AppBackground::Look::imageContainer, false },
        { "GoodFile", "file", [](BackgroundTest &t) { return t.writeImage("good.png", QColor(0, 128, 255)); },
            AppBackground::Look::imageContainer, true },
    };
    for (const LookCase &c : cases) {
        SCOPED_TRACE(c.label);
        setBackgroundState(c.kind, c.path(*this));
        AppBackground background;
        background.resize(320, 240);
        EXPECT_EQ(background.look(), c.look);
        EXPECT_EQ(background.imageShown(), c.imageShown);
        const QImage image = render(background);
        ASSERT_FALSE(image.isNull());
        if (!c.imageShown) {
            // Gradient (and tint) only: a light, almost neutral page colour at the centre.
            const QColor centre = image.pixelColor(160, 200);
            EXPECT_GT(centre.lightness(), 200);
        }
    }
}

TEST_F(BackgroundTest, AGoodImageIsCoveredByTheLightTint)
{
    setBackgroundState("file", writeImage("blue.png", QColor(0, 0, 255)));
    AppBackground background;
    background.resize(320, 240);
    const QImage image = render(background);
    // Blue under white at 0.2: (51, 51, 255), give or take the pattern.
    EXPECT_TRUE(near(image.pixelColor(160, 235), QColor(51, 51, 255), 12))
        << image.pixelColor(160, 235).name().toStdString();
}

TEST_F(BackgroundTest, FollowsThemeChangesAndDarkOverride)
{
    AppBackground follows;
    AppBackground fixedLight(nullptr, false);
    follows.resize(200, 200);
    fixedLight.resize(200, 200);
    EXPECT_GT(render(follows).pixelColor(100, 190).lightness(), 200);
    setDark(true);
    EXPECT_TRUE(follows.isDark());
    EXPECT_FALSE(fixedLight.isDark());
    EXPECT_TRUE(near(render(follows).pixelColor(5, 100), QColor::fromRgba(0xFF0F172A), 10));
    EXPECT_GT(render(fixedLight).pixelColor(100, 190).lightness(), 200);
}

TEST_F(BackgroundTest, CachesThePaintedBackgroundUntilSizeOrThemeChanges)
{
    AppBackground background;
    background.resize(400, 300);
    background.backgroundPixmap();
    const quint64 first = background.generation();
    background.backgroundPixmap();
    render(background);
    EXPECT_EQ(background.generation(), first);
    background.resize(401, 300);
    background.backgroundPixmap();
    EXPECT_EQ(background.generation(), first + 1);
    setDark(true);
    background.backgroundPixmap();
    EXPECT_EQ(background.generation(), first + 2);
}

// Every page repaint draws this pixmap: with an alpha channel each draw would blend the whole
// window instead of copying it. A see-through background image must not make it translucent.
TEST_F(BackgroundTest, ThePaintedBackgroundIsOpaqueInEveryLook)
{
    QImage clear(64, 36, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString clearPath = QDir(testenv::sandboxRoot()).filePath("clear.png");
    ASSERT_TRUE(clear.save(clearPath, "PNG"));
    struct Case {
        const char *label;
        bool dark;
        QString kind;
        QString path;
    };
    const QList<Case> cases = {
        { "light", false, "none", {} },
        { "dark", true, "none", {} },
        { "image", false, "file", writeImage("opaque.png", QColor(0, 128, 255)) },
        { "see-through image", true, "file", clearPath },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        setDark(c.dark);
        setBackgroundState(c.kind, c.path);
        AppBackground background;
        background.resize(300, 200);
        const QPixmap pixmap = background.backgroundPixmap();
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_FALSE(pixmap.hasAlphaChannel());
        const QImage image = pixmap.toImage();
        for (const QPoint &p : { QPoint(0, 0), QPoint(299, 0), QPoint(150, 100), QPoint(0, 199), QPoint(299, 199) })
            EXPECT_EQ(image.pixelColor(p).alpha(), 255) << p.x() << "," << p.y();
        if (c.kind == "none")
            EXPECT_TRUE(near(image.pixelColor(299, 100), DesignTokens::pageBackground(c.dark), 24))
                << image.pixelColor(299, 100).name().toStdString();
    }
}

// A page's first frame skips the window-sized pixmap; it comes with the page painted again once
// it is returned to (shown again), in either look. Every way of painting shows one picture.
TEST_F(BackgroundTest, TheFirstPaintAtALookDrawsDirectlyAndTheCachedPaintsMatchIt)
{
    for (const bool withImage : { false, true }) {
        SCOPED_TRACE(withImage ? "image" : "gradient");
        setBackgroundState(
            withImage ? "file" : "none", withImage ? writeImage("first.png", QColor(200, 40, 90)) : QString());
        AppBackground background;
        background.resize(320, 240);
        const auto returnedTo = [&] {
            background.show();
            const QImage shown = render(background);
            background.hide();
            return shown;
        };
        const QImage direct = render(background);
        EXPECT_EQ(background.generation(), 0u) << "no pixmap for the first paint";
        const QImage second = returnedTo();
        EXPECT_EQ(background.generation(), 1u) << "painted again on its return, it makes it";
        EXPECT_LE(testsupport::largestChannelDifference(direct, second), 2);
        render(background);
        EXPECT_EQ(background.generation(), 1u) << "later paints make no new pixmap";
        const QImage forPanels = background.backgroundPixmap().toImage();
        EXPECT_EQ(background.generation(), 1u) << "a frosted panel gets the same pixmap";
        EXPECT_LE(testsupport::largestChannelDifference(direct, forPanels.convertToFormat(direct.format())), 2);
        EXPECT_LE(testsupport::largestChannelDifference(direct, render(background)), 2) << "painted from the pixmap";

        background.resize(400, 240);
        const QImage wider = render(background);
        EXPECT_EQ(background.generation(), 1u) << "a new size paints directly first";
        returnedTo();
        EXPECT_EQ(background.generation(), 2u);
        EXPECT_LE(testsupport::largestChannelDifference(wider, render(background)), 2);

        setDark(true);
        const QImage dark = render(background);
        EXPECT_EQ(background.generation(), 2u) << "so does a new theme";
        EXPECT_LE(testsupport::largestChannelDifference(dark, returnedTo()), 2);
        EXPECT_EQ(background.generation(), 3u);
        EXPECT_LE(testsupport::largestChannelDifference(
                      dark, background.backgroundPixmap().toImage().convertToFormat(dark.format())),
            2);
        setDark(false);
    }
}

// The plain look of a page that stays shown (the home at rest, repainted in full as its feeds
// fail or its layout settles) is drawn directly each time: no window-sized pixmap is held for it.
// The image look keeps its pixmap from the second paint, since scaling the picture costs more.
TEST_F(BackgroundTest, APageThatStaysShownRepaintsItsPlainLookDirectly)
{
    for (const bool withImage : { false, true }) {
        SCOPED_TRACE(withImage ? "image" : "gradient");
        setBackgroundState(
            withImage ? "file" : "none", withImage ? writeImage("stays.png", QColor(40, 90, 200)) : QString());
        AppBackground background;
        background.resize(320, 240);
        background.show();
        const QImage first = render(background);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(testsupport::largestChannelDifference(first, render(background)), 2);
        EXPECT_EQ(background.generation(), withImage ? 1u : 0u);
    }
}

// The home's tabs and the pages at the window's size show one look: they share its pixmap, and
// a theme switch leaves each showing the new theme, as a background first shown after it does.
TEST_F(BackgroundTest, BackgroundsOfOneLookShareOnePixmapThatFollowsTheTheme)
{
    setBackgroundState("none", {});
    AppBackground first, second, other;
    for (AppBackground *b : { &first, &second })
        b->resize(300, 200);
    other.resize(310, 200);
    const auto returnedTo = [](AppBackground &b) {
        b.hide();
        b.show();
        const QImage shown = render(b);
        b.hide();
        return shown;
    };
    for (AppBackground *b : { &first, &second, &other }) {
        b->show();
        render(*b);
    }
    EXPECT_EQ(first.generation() + second.generation(), 0u) << "first paints draw directly";
    const QImage light = returnedTo(first);
    EXPECT_EQ(first.generation(), 1u);
    render(second);
    EXPECT_EQ(second.generation(), 1u) << "the second background takes the first one's pixmap";
    EXPECT_EQ(second.backgroundPixmap().cacheKey(), first.backgroundPixmap().cacheKey());
    returnedTo(other);
    EXPECT_NE(other.backgroundPixmap().cacheKey(), first.backgroundPixmap().cacheKey()) << "another size";

    setDark(true);
    AppBackground fresh;
    fresh.resize(300, 200);
    const QImage dark = render(fresh);
    for (AppBackground *b : { &first, &second }) {
        render(*b);
        const QImage shown = render(*b);
        EXPECT_NE(shown, light);
        EXPECT_LE(testsupport::largestChannelDifference(dark, shown), 2);
    }
    EXPECT_EQ(second.backgroundPixmap().cacheKey(), first.backgroundPixmap().cacheKey());
    setDark(false);
}

// A hover or a shimmer repaints a strip of the page: drawn directly, those never make the
// window-sized pixmap, however often they come; most of the page painted on its return does.
TEST_F(BackgroundTest, SmallRepaintsDrawDirectlyAndHoldNoPixmap)
{
    setBackgroundState("none", {});
    AppBackground background;
    background.resize(300, 200);
    // The region lands at the target's origin.
    QImage target(120, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    const QImage whole = render(background);
    for (int i = 0; i < 3; ++i)
        background.render(&target, QPoint(), QRegion(20, 40, 120, 30));
    EXPECT_EQ(background.generation(), 0u);
    EXPECT_LE(
        testsupport::largestChannelDifference(whole.copy(20, 40, 120, 30), target.convertToFormat(whole.format())), 2);
    background.show();
    render(background);
    EXPECT_EQ(background.generation(), 1u);
}

// The plain look draws its soft layer enlarged from a quarter-size copy: the picture must stay
// within a few levels of the layer painted at full resolution, the circles must still show, and
// the details over them stay sharp (painted at full size, so they match exactly).
TEST_F(BackgroundTest, TheEnlargedSoftLayerLooksLikeTheFullResolutionOne)
{
    struct Case {
        const char *label;
        bool dark;
        QSize size;
    };
    const QList<Case> cases = {
        { "light_1280", false, { 1280, 720 } },
        { "dark_1280", true, { 1280, 720 } },
        { "light_odd", false, { 701, 433 } },
        { "dark_1400", true, { 1400, 900 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        setDark(c.dark);
        setBackgroundState("none", {});
        AppBackground background;
        background.resize(c.size);
        const QImage shown = render(background).convertToFormat(QImage::Format_RGB32);

        QImage exact(c.size, QImage::Format_RGB32);
        {
            QPainter p(&exact);
            AppBackground::paintSoftLayer(p, QSizeF(c.size), c.dark);
            ModernBackgroundPainter(c.dark).paintDetails(
                p, QSizeF(c.size), DesignTokens::primary(), DesignTokens::secondary());
        }
        testenv::savePng(
            shown, testenv::artefactDir("backgrounds") + QStringLiteral("/soft_layer_%1.png").arg(c.label));
        testenv::savePng(
            exact, testenv::artefactDir("backgrounds") + QStringLiteral("/soft_layer_%1_exact.png").arg(c.label));

        ASSERT_EQ(shown.size(), exact.size());
        int largest = 0;
        qint64 beyondTwo = 0;
        for (int y = 0; y < exact.height(); ++y) {
            for (int x = 0; x < exact.width(); ++x) {
                const QRgb p = shown.pixel(x, y), q = exact.pixel(x, y);
                const int d = std::max(
                    { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
                largest = std::max(largest, d);
                beyondTwo += d > 2;
            }
        }
        EXPECT_LE(largest, 8);
        EXPECT_LT(beyondTwo, exact.width() * exact.height() / 100) << "only the circles' rims may differ more";

        // The first circle's centre is tinted by the primary colour, a corner far from every
        // circle is not.
        const qreal w = c.size.width();
        const QColor centre = shown.pixelColor(int(0.2 * w), int(0.2 * w));
        const QColor page = exact.pixelColor(int(0.5 * w), c.size.height() - 2);
        const QColor primary = DesignTokens::primary();
        const auto towardsPrimary = [&](const QColor &x) {
            return std::abs(x.red() - primary.red()) + std::abs(x.green() - primary.green())
                + std::abs(x.blue() - primary.blue());
        };
        EXPECT_LT(towardsPrimary(centre), towardsPrimary(exact.pixelColor(int(0.5 * w), int(0.2 * w))) - 8)
            << centre.name().toStdString();
        EXPECT_TRUE(near(shown.pixelColor(int(0.5 * w), c.size.height() - 2), page, 3));
    }
    setDark(false);
}

// Threads of the process's thread pools that exist now (Qt names them so).
int poolThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++count;
    }
    return count;
}

// A page's first frame is the plain look at window size. Qt's raster engine hands any fill of
// more than about a hundred spans to the global pool, which starts a thread per core for the
// first one; the background's gradient layer is painted in one piece on a single pool thread.
TEST_F(BackgroundTest, ThePlainLookPaintsAWindowOnOnePoolThreadAtMost)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        setBackgroundState("none", {});
        AppBackground background;
        background.resize(1280, 720);
        // Idle, the global pool lets its threads go; another pool's may be ending meanwhile.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
        const int before = poolThreads();
        const QImage shown = render(background);
        EXPECT_LE(poolThreads(), before + 1);
        EXPECT_NE(shown.pixel(int(0.2 * 1280), int(0.2 * 1280)), shown.pixel(640, 718)) << "the circles were drawn";
    }
    setDark(false);
}

// Every pool thread busy with long work (a book's import, a voice's download) must not hold the
// first frame back: neither the layer's own thread nor the raster engine may queue behind them.
TEST_F(BackgroundTest, ThePlainLookIsPaintedWhileEveryPoolThreadIsBusy)
{
    setBackgroundState("none", {});
    AppBackground background;
    background.resize(1280, 720);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int busy = pool->maxThreadCount();
    QSemaphore started, released;
    for (int i = 0; i < busy; ++i)
        pool->start([&] {
            started.release();
            released.acquire();
        });
    ASSERT_TRUE(started.tryAcquire(busy, 5000));
    // Should the paint wait for the pool, the pool is let go after a while and the test fails.
    QSemaphore painted;
    std::atomic<bool> rescued = false;
    std::thread watchdog([&] {
        if (!painted.tryAcquire(1, 5000)) {
            rescued = true;
            released.release(busy);
        }
    });
    const QImage shown = render(background);
    painted.release();
    watchdog.join();
    if (!rescued)
        released.release(busy);
    ASSERT_TRUE(pool->waitForDone(5000));
    EXPECT_FALSE(rescued) << "the paint waited for the busy pool";
    EXPECT_NE(shown.pixel(int(0.2 * 1280), int(0.2 * 1280)), shown.pixel(640, 718)) << "the circles were drawn";
}

TEST(ModernPattern, DotGridKeepsPointsWhoseGridSumIsAMultipleOfThree)
{
    EXPECT_EQ(ModernBackgroundPainter::dotCentres(QSizeF(240, 300)), (QList<QPointF>{ { 120, 60 } }));
    const QList<QPointF> dots = ModernBackgroundPainter::dotCentres(QSizeF(1280, 720));
    ASSERT_FALSE(dots.isEmpty());
    for (const QPointF &d : dots) {
        EXPECT_LT(d.x(), 1280 - 60);
        EXPECT_LT(d.y(), 720 - 60);
        EXPECT_EQ((int(d.x()) / 60 + int(d.y()) / 60) % 3, 0);
    }
    EXPECT_TRUE(ModernBackgroundPainter(true).shouldRepaint(ModernBackgroundPainter(false)));
    EXPECT_FALSE(ModernBackgroundPainter(true).shouldRepaint(ModernBackgroundPainter(true)));
}

TEST_F(BackgroundTest, FrostedGlassBlursOnceAndAgainOnlyWhenTheBackgroundChanges)
{
    AppBackground background;
    background.resize(400, 300);
    auto *glass = new OptimizedFrostedGlass(new QLabel(QStringLiteral("磨砂")), QSize(200, 100));
    glass->setParent(&background);
    glass->move(100, 100);
    glass->show();
    background.show();
    render(background);
    const int first = glass->blurCount();
    EXPECT_EQ(first, 1);
    for (int i = 0; i < 5; ++i)
        glass->grab();
    EXPECT_EQ(glass->blurCount(), first);
    setDark(true);
    glass->grab();
    EXPECT_EQ(glass->blurCount(), first + 1);
    glass->move(110, 100);
    glass->grab();
    EXPECT_EQ(glass->blurCount(), first + 2);
}

TEST(TabletContainer, CentresAtTheMaximumWidthFrom600On)
{
    struct Case {
        int width;
        QRect child;
    };
    for (const Case &c : { Case{ 599, QRect(0, 0, 599, 50) }, Case{ 600, QRect(50, 0, 500, 50) },
             Case{ 1280, QRect(390, 0, 500, 50) }, Case{ 320, QRect(0, 0, 320, 50) } }) {
        auto *child = new QWidget;
        TabletAdaptiveContainer container(child, 500);
        container.resize(c.width, 50);
        container.show();
        EXPECT_EQ(child->geometry(), c.child) << c.width;
    }
}

} // namespace

// A panel made in one theme takes the other one's fill as soon as the theme switches, both ways.
TEST_F(BackgroundTest, FrostedGlassFollowsALiveThemeSwitch)
{
    for (const bool startDark : { false, true }) {
        SCOPED_TRACE(startDark ? "dark to light" : "light to dark");
        setDark(startDark);
        AppBackground background;
        background.resize(400, 300);
        auto *glass = new OptimizedFrostedGlass(nullptr, QSize(200, 100));
        glass->setParent(&background);
        glass->move(100, 100);
        background.show();
        render(background);
        const QColor before = glass->fillColor();
        const int lightnessBefore = glass->grab().toImage().pixelColor(100, 50).lightness();
        setDark(!startDark);
        EXPECT_NE(glass->fillColor(), before);
        const int lightnessAfter = glass->grab().toImage().pixelColor(100, 50).lightness();
        if (startDark)
            EXPECT_GT(lightnessAfter, lightnessBefore + 40) << "light panels in the light theme";
        else
            EXPECT_LT(lightnessAfter, lightnessBefore - 40) << "dark panels in the dark theme";
        // A colour of its own stays whatever the theme.
        OptimizedFrostedGlass tinted(nullptr, QSize(50, 50), 12, QColor(10, 20, 30, 128));
        setDark(startDark);
        EXPECT_EQ(tinted.fillColor(), QColor(10, 20, 30, 128));
    }
}
