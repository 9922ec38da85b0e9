#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QResource>
#include <QSet>
#include <QTextLayout>

#include <cmath>

namespace {

struct Ink {
    int pixels = 0; // alpha above half
    int partial = 0; // neither empty nor opaque (anti-aliased edge)
    QRect bounds; // of every pixel with any alpha
    bool offColour = false;
};

// Measures the ink of an icon image painted in `colour` on transparency.
Ink inkOf(const QImage &source, const QColor &colour)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() == 0)
                continue;
            ink.bounds |= QRect(x, y, 1, 1);
            if (c.alpha() > 127)
                ++ink.pixels;
            if (c.alpha() < 255)
                ++ink.partial;
            else if (c.rgb() != colour.rgb())
                ink.offColour = true;
        }
    }
    return ink;
}

} // namespace

TEST(AppIconTable, NamesAreUniqueAndFoundByName)
{
    QSet<QString> names;
    QSet<quint64> glyphs;
    for (const IconName &icon : Icons::all()) {
        EXPECT_FALSE(icon.isNull()) << icon;
        EXPECT_FALSE(names.contains(icon.toString())) << "listed twice: " << icon;
        EXPECT_FALSE(glyphs.contains(quint64(icon.font()) << 32 | icon.codePoint())) << "same glyph twice: " << icon;
        names.insert(icon.toString());
        glyphs.insert(quint64(icon.font()) << 32 | icon.codePoint());
        EXPECT_EQ(Icons::find(icon.toString()), icon);
        EXPECT_EQ(icon.font() == IconFont::mdi, icon.toString().startsWith(QLatin1String("mdi-"))) << icon;
    }
    EXPECT_TRUE(Icons::find(u"no_such_icon").isNull());
    EXPECT_TRUE(Icons::find(u"").isNull());
}

// Material Icons turns an icon's name into its glyph by ligature: the table's code point must
// give that very glyph, or a screen would show a different icon than it names. The whole font
// (the WOFF the build cuts the embedded one from) still has its ligatures.
TEST(AppIconTable, MaterialCodePointsAreTheGlyphsTheirNamesShapeTo)
{
    const int id = QFontDatabase::addApplicationFontFromData(
        QResource(QStringLiteral(":/woff/material-icons-round.woff")).uncompressedData());
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    ASSERT_FALSE(family.isEmpty()) << "the Material WOFF cannot be read";
    QFont font(family);
    font.setPixelSize(24);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const IconName &icon : Icons::all()) {
        if (icon.font() != IconFont::materialRound)
            continue;
        QTextLayout layout(icon.toString(), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << icon;
        ASSERT_EQ(runs.front().glyphIndexes().size(), 1) << "no ligature for " << icon;
        const char32_t codePoint = icon.codePoint();
        EXPECT_EQ(
            runs.front().glyphIndexes().front(), raw.glyphIndexesForString(QString::fromUcs4(&codePoint, 1)).value(0))
            << icon;
    }
}

// Every icon the screens use, in both themes' ink: real glyph pixels in that colour, centred in
// its square and not clipped at an edge.
TEST(AppIconRendering, EveryIconPaintsCentredInkInBothThemes)
{
    for (const IconName &icon : Icons::all()) {
        for (const QColor &colour : { DesignTokens::mainText(false), DesignTokens::mainText(true) }) {
            const QImage image = AppIcon::pixmap(icon, 24, colour).toImage();
            ASSERT_EQ(image.size(), QSize(24, 24)) << icon;
            const Ink ink = inkOf(image, colour);
            EXPECT_GE(ink.pixels, 16) << icon << " has almost no ink";
            EXPECT_LE(ink.pixels, 24 * 24 * 3 / 4) << icon << " fills its square";
            EXPECT_FALSE(ink.offColour) << icon << " is not painted in the colour asked for";
            // Some glyphs reach the edge of their box by design; none may reach past it (clipped).
            const QRectF outline = AppIcon::outline(icon, 24).boundingRect();
            EXPECT_TRUE(QRectF(-0.01, -0.01, 24.02, 24.02).contains(outline)) << icon << " is clipped";
            EXPECT_LE(std::abs(ink.bounds.center().x() - 11.5), 3.0) << icon << " " << ink.bounds.x();
            EXPECT_LE(std::abs(ink.bounds.center().y() - 11.5), 3.0) << icon << " " << ink.bounds.y();
        }
    }
}

// Material glyphs sit on a 24-unit pixel grid: at 24 px and at twice that a square icon has no
// blurred edge. A half-pixel offset or a wrong scale shows up as grey edge pixels.
TEST(AppIconRendering, GridIconsAreCrispAtWholeMultiplesOfTheirGrid)
{
    const struct {
        IconName icon;
        qreal size;
        qreal dpr;
        int ink; // opaque pixels: the glyph is a 12 × 12 square (stop) on the 24 grid
    } cases[] = {
        { Icons::stop, 24, 1.0, 12 * 12 },
        { Icons::stop, 24, 2.0, 24 * 24 },
        { Icons::stop, 48, 1.0, 24 * 24 },
    };
    for (const auto &c : cases) {
        const QPixmap pixmap = AppIcon::pixmap(c.icon, c.size, Qt::black, c.dpr);
        EXPECT_EQ(pixmap.devicePixelRatio(), c.dpr);
        EXPECT_EQ(pixmap.size(), QSize(int(c.size * c.dpr), int(c.size * c.dpr)));
        const Ink ink = inkOf(pixmap.toImage(), Qt::black);
        // The rounded style rounds the square's corners: only those pixels may be partial.
        EXPECT_NEAR(ink.pixels, c.ink, c.ink / 20) << c.size << "@" << c.dpr;
        EXPECT_LE(ink.partial, 16 * c.dpr * c.size / 24) << c.size << "@" << c.dpr;
    }
}

TEST(AppIconRendering, PaintingUsesTheSquareOfTheSmallerSideAndFollowsTheTransform)
{
    QImage plain(60, 40, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    {
        QPainter p(&plain);
        AppIcon::paint(p, Icons::stop, QRectF(10, 8, 40, 24), Qt::red);
    }
    // The 24 px square is centred in the 40 × 24 box at (18, 8): the stop square spans 24..35 × 14..25.
    const Ink ink = inkOf(plain, Qt::red);
    EXPECT_EQ(ink.bounds, QRect(24, 14, 12, 12));

    // A scaled painter (posters) paints the outline at the device resolution: same shape, twice
    // the pixels, still crisp.
    QImage scaled(120, 80, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    {
        QPainter p(&scaled);
        p.scale(2, 2);
        AppIcon::paint(p, Icons::stop, QRectF(10, 8, 40, 24), Qt::red);
    }
    const Ink big = inkOf(scaled, Qt::red);
    EXPECT_EQ(big.bounds, QRect(48, 28, 24, 24));
    EXPECT_NEAR(big.pixels, 4 * ink.pixels, ink.pixels / 5);
}

TEST(AppIconRendering, UnknownGlyphsAndEmptyBoxesPaintNothing)
{
    const IconName cases[] = {
        IconName(),
        IconName("not-in-the-font", 0x10FFFD, IconFont::materialRound),
        IconName("mdi-not-in-the-font", 0x10FFFD, IconFont::mdi),
    };
    for (const IconName &icon : cases) {
        EXPECT_TRUE(AppIcon::outline(icon, 24).isEmpty()) << icon;
        EXPECT_EQ(inkOf(AppIcon::pixmap(icon, 24, Qt::black).toImage(), Qt::black).pixels, 0) << icon;
    }
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    AppIcon::paint(p, Icons::stop, QRectF(5, 5, 0, 20), Qt::black);
    p.end();
    EXPECT_EQ(inkOf(image, Qt::black).pixels, 0);
    EXPECT_TRUE(AppIcon::pixmap(Icons::stop, 0, Qt::black).isNull());
}

// The community set is embedded for its "mdi-" names; its glyphs sit on the same 24 grid.
TEST(AppIconRendering, CommunityIconsComeFromTheirOwnFont)
{
    EXPECT_FALSE(AppIcon::family(IconFont::mdi).isEmpty());
    EXPECT_NE(AppIcon::family(IconFont::mdi), AppIcon::family(IconFont::materialRound));
    const IconName rocket("mdi-rocket", 0xF0463, IconFont::mdi);
    const Ink ink = inkOf(AppIcon::pixmap(rocket, 24, Qt::blue).toImage(), Qt::blue);
    EXPECT_GE(ink.pixels, 40);
    EXPECT_LE(std::abs(ink.bounds.center().y() - 11.5), 3.0);
    // The same code point means nothing in the Material font.
    EXPECT_TRUE(AppIcon::outline(IconName("x", 0xF0463, IconFont::materialRound), 24).isEmpty());
}

TEST(AppIconRendering, ButtonIconsHoldCrispPixmapsForCommonSizes)
{
    const QIcon icon = AppIcon::icon(Icons::refresh, Qt::white);
    for (const int size : { 16, 24, 48 }) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size));
        ASSERT_EQ(pixmap.size(), QSize(size, size));
        const Ink ink = inkOf(pixmap.toImage(), Qt::white);
        EXPECT_GT(ink.pixels, size * size / 10) << size;
        EXPECT_FALSE(ink.offColour);
    }
}

// A sheet of every icon the screens use, light and dark, written for a look by eye.
TEST(AppIconSheet, EveryIconOnLightAndDark)
{
    const auto icons = Icons::all();
    const int columns = 8, cellW = 150, cellH = 64;
    const int rows = int((icons.size() + columns - 1) / columns);
    QImage sheet(columns * cellW * 2, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    QFont label(QStringLiteral("Noto Sans"));
    label.setPixelSize(10);
    p.setFont(label);
    for (int half = 0; half < 2; ++half) {
        const bool dark = half == 1;
        const QRect area(half * columns * cellW, 0, columns * cellW, rows * cellH);
        p.fillRect(area, DesignTokens::pageBackground(dark));
        for (int i = 0; i < int(icons.size()); ++i) {
            const QRect cell(area.left() + (i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
            AppIcon::paint(p, icons[i], QRectF(cell.left() + 8, cell.top() + 8, 24, 24), DesignTokens::mainText(dark));
            AppIcon::paint(p, icons[i], QRectF(cell.left() + 40, cell.top() + 12, 16, 16), DesignTokens::primary());
            p.setPen(DesignTokens::secondaryText(dark));
            p.drawText(QRect(cell.left() + 4, cell.top() + 38, cellW - 8, 20), Qt::AlignLeft, icons[i].toString());
        }
    }
    p.end();
    const QString file = testenv::artefactDir(QStringLiteral("icons")) + QStringLiteral("/icon_sheet.png");
    ASSERT_TRUE(testenv::savePng(sheet, file));
    EXPECT_EQ(QImage(file).size(), sheet.size());
}
