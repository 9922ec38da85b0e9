/*
 * Checks how an article id becomes a cover and how that cover is painted. An id gives a seed, the
 * seed a recipe of pattern, colours and parameters, and the recipe a picture, so the tests compare
 * recipes as values and pictures as pixels. The golden test searches for ids by pattern, paints
 * them into one strip and compares the strip with a stored PNG within a tolerance. Recipes and
 * pictures are cached behind static functions, so cached entries can outlast a single test.
 */
#include "modules/reading/widgets/article_cover_generator.h"
#include "support/app_harness.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

/// The first id "cover<n>" whose recipe draws `pattern`.
QString coverIdWithPattern(const QString &pattern)
{
    // The search always starts at cover0, so the same id comes back as long as the recipes stay
    // the same. If no id matches, the result is empty and the caller has to check for it.
    for (int n = 0; n < 10000; ++n) {
        const QString id = QStringLiteral("cover%1").arg(n);
        if (ArticleCoverGenerator::_makeCoverConfig(id).pattern == pattern)
            return id;
    }
    return {};
}

/// Three covers side by side, each 115 × 150, at pixel ratio 1.
QImage coverStrip(const QStringList &ids)
{
    // Three ids give 3 × 115 + 2 × 10 = 365 pixels of width: the gaps lie between covers, with
    // none at the right edge.
    QImage strip(QSize(115 * int(ids.size()) + 10 * int(ids.size() - 1), 150), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < ids.size(); ++i) {
        painter.save();
        // The step of 125 is one cover plus its gap, so the third starts at 250 and ends at 365.
        // The save and restore around it keep the shifts from adding up.
        painter.translate(i * 125, 0);
        ArticleCoverGenerator::paintCover(painter, ids[i], QSizeF(115, 150));
        painter.restore();
    }
    return strip;
}

/// Largest difference of one channel over all pixels, and how many pixels differ by more than 8.
std::pair<int, int> coverDiff(const QImage &a, const QImage &b)
{
    // The loops run over the size of `a`, so `b` must be at least as large; the golden test
    // asserts equal sizes before it calls this.
    int worst = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            // A difference of exactly 8 still raises `worst` but is not counted; 9 is.
            worst = std::max(worst, d);
            if (d > 8)
                ++count;
        }
    }
    return { worst, count };
}

TEST(ArticleCoverTest, OneIdGivesOneRecipe)
{
    // Without this, a recipe cached by an earlier test could answer the first lookup below.
    ArticleCoverGenerator::clearCaches();
    const _CoverConfig a = ArticleCoverGenerator::_makeCoverConfig(QStringLiteral("article-42"));
    EXPECT_EQ(ArticleCoverGenerator::_makeCoverConfig(QStringLiteral("article-42")), a);
    EXPECT_EQ(ArticleCoverGenerator::_getCoverConfig(QStringLiteral("article-42")), a);
    // Compares addresses: a recipe rebuilt with equal values would pass the line above but fail
    // here.
    EXPECT_EQ(&ArticleCoverGenerator::_getCoverConfig(QStringLiteral("article-42")),
        &ArticleCoverGenerator::_getCoverConfig(QStringLiteral("article-42")))
        << "the second lookup is the cached recipe";
    EXPECT_EQ(a.params.noisePoints.size(), 200);
    // Anagrams share the seed and so the cover.
    EXPECT_EQ(
        ArticleCoverGenerator::seedOf(QStringLiteral("abc")), ArticleCoverGenerator::seedOf(QStringLiteral("cab")));
    EXPECT_EQ(ArticleCoverGenerator::_makeCoverConfig(QStringLiteral("abc")),
        ArticleCoverGenerator::_makeCoverConfig(QStringLiteral("cab")));
    EXPECT_EQ(ArticleCoverGenerator::seedOf(QString()), 0u);
    const _CoverConfig empty = ArticleCoverGenerator::_makeCoverConfig(QString());
    EXPECT_FALSE(empty.colors.isEmpty());
    // Every value stays in its range over many ids.
    QSet<QString> patterns;
    // The ids run from "0" to "2367781". Exactly 8 distinct patterns must turn up, so both a
    // pattern that is never drawn and an extra one fail the test.
    for (int n = 0; n < 300; ++n) {
        const _CoverConfig c = ArticleCoverGenerator::_makeCoverConfig(QString::number(n * 7919));
        patterns.insert(c.pattern);
        EXPECT_TRUE(c.params.letterIndex >= 0 && c.params.letterIndex < 29);
        for (const auto &p : c.params.noisePoints)
            ASSERT_TRUE(p.x >= 0 && p.x < 1 && p.y >= 0 && p.y < 1 && p.r >= 0 && p.r < 1);
    }
    EXPECT_EQ(patterns.size(), 8) << "every pattern is reachable";
}

TEST(ArticleCoverTest, AuraUsesAThirdColourOrTheFirstAgain)
{
    // Scheme 18 brings its own third colour, while scheme 0 has two and reuses its first. rgb()
    // reports full opacity, so the alpha is checked separately.
    const auto three = AuraGradientPatternPainter::circleColors(ArticleCoverGenerator::_gradientSchemes()[18]);
    EXPECT_EQ(three[2].rgb(), QColor(0xFF91EAE4).rgb());
    EXPECT_NEAR(three[2].alphaF(), 0.4, 0.01);
    const auto two = AuraGradientPatternPainter::circleColors(ArticleCoverGenerator::_gradientSchemes()[0]);
    EXPECT_EQ(two[2].rgb(), QColor(0xFF1A2980).rgb());
    EXPECT_NEAR(two[2].alphaF(), 0.4, 0.01);
    EXPECT_NEAR(two[0].alphaF(), 0.6, 0.01);
    EXPECT_NEAR(two[1].alphaF(), 0.5, 0.01);
}

TEST(ArticleCoverTest, EmptyPatternsDrawNothing)
{
    for (const QString &pattern :
        { QStringLiteral("minimalist_dots"), QStringLiteral("gradient_overlay"), QStringLiteral("radial_pattern") }) {
        QImage image(QSize(90, 120), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Default parameters with a visible colour: anything the painter drew would show as red on
        // the transparent image.
        ArticleCoverGenerator::_buildDecorativePattern(pattern, CoverParams{}, { Qt::red })->paint(p, QSizeF(90, 120));
        p.end();
        QImage blank(image.size(), image.format());
        blank.fill(Qt::transparent);
        EXPECT_EQ(image, blank) << pattern.toStdString();
    }
}

TEST(ArticleCoverTest, GoldenStripOfThreePatterns)
{
    const QStringList ids{ coverIdWithPattern(QStringLiteral("aura_gradient")),
        coverIdWithPattern(QStringLiteral("reroror_typography")),
        coverIdWithPattern(QStringLiteral("geometric_glow")) };
    // An empty id still has a recipe, so without this check a failed search would only surface as
    // a puzzling pixel difference.
    for (const QString &id : ids)
        ASSERT_FALSE(id.isEmpty());
    // Saved before the golden is loaded, so the picture is there to look at even when an assertion
    // below ends the test.
    const QImage actual = coverStrip(ids);
    testenv::savePng(actual, testenv::artefactDir(QStringLiteral("reading")) + QStringLiteral("/article_covers.png"));
    // Named from the test program's folder: the program may run from any folder.
    const QString goldenPath = QDir(QCoreApplication::applicationDirPath())
                                   .absoluteFilePath(QStringLiteral(ZORVIK_READING_GOLDEN_DIR "/article_covers.png"));
    QImage golden(goldenPath);
    ASSERT_FALSE(golden.isNull()) << "no golden at " << goldenPath.toStdString();
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(golden.size(), actual.size());
    // The strip has 365 × 150 = 54750 pixels, so up to 273 of them may differ by more than 8.
    const auto [worst, count] = coverDiff(actual, golden);
    // Text and blur may round differently between font builds; shapes and colours may not.
    EXPECT_LE(count, actual.width() * actual.height() / 200) << "worst channel difference " << worst;
}

TEST(ArticleCoverTest, CoverViewHasTheRequestedSizeAndCachesItsPicture)
{
    Article a;
    a.id = QStringLiteral("cover-view");
    // The arguments are height, then width: 120 and 90 give a view 90 wide and 120 high.
    std::unique_ptr<QWidget> view(ArticleCoverGenerator::generateCover(a, 120, 90));
    EXPECT_EQ(view->size(), QSize(90, 120));
    // Copies of one pixmap share a cache key, while two separately painted ones have different
    // keys even if they look alike. The other size must get its own picture.
    const QPixmap first = ArticleCoverGenerator::coverPixmap(a.id, QSize(90, 120));
    const QPixmap second = ArticleCoverGenerator::coverPixmap(a.id, QSize(90, 120));
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(ArticleCoverGenerator::coverPixmap(a.id, QSize(115, 150)).size(), QSize(115, 150));
}

} // namespace
