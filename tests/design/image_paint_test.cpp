/*
 * Checks by exact pixel comparison that painting in horizontal bands changes nothing a viewer
 * could see. Each comparison paints the same scene twice onto white canvases of equal size, once
 * directly and once through ImagePaint, and requires identical images. The first test covers a
 * scaled picture under different sizes, pixel ratios, clips and transforms, the second antialiased
 * translucent shapes. The last one leaves pixels aside and checks the clip and render hint the
 * painter has after the call.
 */
#include "design_fixture.h"

#include "design/image_paint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A small picture with sharp changes everywhere, so any shift or seam between bands shows.
QImage pattern(const QSize &size)
{
    // The multipliers make neighbours differ strongly and wrap at 256: red goes from 222 at x = 6
    // to 3 at x = 7, since 7 * 37 = 259. A sample taken from a slightly wrong place therefore
    // gives another colour.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    return image;
}

// One way of drawing the picture. The canvas is in logical pixels, and the clip is set after the
// transform, so it is in the same coordinates as the target.
struct Draw {
    const char *label;
    QSize canvas;
    qreal dpr;
    QRectF target;
    QRectF source;
    QTransform transform;
    QRectF clip; // empty: none
};

// Paints one case on a fresh canvas. Both ways share the setup, so a difference between the
// results can come only from the drawing call.
QImage drawn(const Draw &d, const QImage &picture, bool banded)
{
    // The image is allocated in device pixels: 256 x 192 at ratio 1.25 becomes 320 x 240. The
    // cases pick sizes whose products are whole.
    QImage canvas(d.canvas * d.dpr, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(d.dpr);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setTransform(d.transform, true);
    if (!d.clip.isEmpty())
        p.setClipRect(d.clip);
    if (banded) {
        ImagePaint::drawSmoothlyScaled(p, d.target, picture, d.source);
    } else {
        // Only the direct draw sets the hint here. The banded call gets a painter without it and
        // has to turn smoothing on by itself to match.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(d.target, picture, d.source);
    }
    return canvas;
}

TEST(ImagePaint, BandsGiveTheSamePixelsAsOneSmoothDraw)
{
    // One column and one row larger than the biggest source rectangle (80 x 60), so the picture
    // has pixels just past the source edge. The odd_rows case keeps a scale of exactly 4 with
    // fractional source sizes: 75.25 * 4 = 301 and 58.25 * 4 = 233.
    const QImage picture = pattern({ 81, 61 });
    const QList<Draw> draws = {
        { "window", { 320, 240 }, 1, { 0, 0, 320, 240 }, { 0, 0, 80, 60 }, {}, {} },
        { "odd_rows", { 301, 233 }, 1, { 0, 0, 301, 233 }, { 0, 0, 75.25, 58.25 }, {}, {} },
        { "clipped", { 320, 240 }, 1, { 0, 0, 320, 240 }, { 0, 0, 80, 60 }, {}, { 13, 47, 200, 101 } },
        { "translated", { 320, 240 }, 1, { 0, 0, 300, 200 }, { 0, 0, 80, 60 }, QTransform::fromTranslate(7, 19), {} },
        { "double_ratio", { 160, 120 }, 2, { 0, 0, 160, 120 }, { 0, 0, 80, 60 }, {}, {} },
        { "fractional_ratio", { 256, 192 }, 1.25, { 0, 0, 256, 192 }, { 0, 0, 80, 60 }, {}, { 3, 5, 200, 150 } },
        { "rotated", { 200, 200 }, 1, { 20, 20, 150, 120 }, { 0, 0, 80, 60 }, QTransform().rotate(10), {} },
    };
    for (const Draw &d : draws) {
        SCOPED_TRACE(d.label);
        const QImage once = drawn(d, picture, false);
        const QImage banded = drawn(d, picture, true);
        ASSERT_EQ(once.size(), banded.size());
        EXPECT_TRUE(once == banded);
        // Two blank canvases would be equal as well, so the centre must have lost its white. The
        // clips and the rotated target are placed so that they contain this point.
        EXPECT_NE(once.pixel(once.width() / 2, once.height() / 2), qRgb(255, 255, 255)) << "something was drawn";
    }
}

// Antialiased shapes clipped to bands keep their rims: every pixel as when drawn once, on a
// painter that scales down (the background's quarter-size layer) or translates.
TEST(ImagePaint, ShapesPaintedInBandsGiveTheSamePixels)
{
    // The colours are translucent on purpose: a row painted by two overlapping bands would come
    // out darker, and a row skipped between bands would stay white.
    const auto shapes = [](QPainter &p) {
        QRadialGradient glow(QPointF(70, 60), 50);
        glow.setColorAt(0, QColor(30, 90, 200, 120));
        // Alpha stays at 10 on the outer stop instead of reaching 0, so the disc keeps a visible
        // antialiased rim that bands can cut through.
        glow.setColorAt(1, QColor(30, 90, 200, 10));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(70, 60), 50, 50);
        QPainterPath diamond;
        diamond.moveTo(150, 10);
        diamond.lineTo(190, 50);
        diamond.lineTo(150, 90);
        diamond.lineTo(110, 50);
        diamond.closeSubpath();
        p.fillPath(diamond, QColor(200, 40, 90, 90));
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawLine(QPointF(170.5, 2), QPointF(170.5, 110)); // its square cap stays inside the area
    };
    struct Case {
        const char *label;
        QSize canvas;
        QTransform transform;
        int rows;
    };
    // Each canvas holds the whole 200 x 120 scene after its transform: a quarter of it is 50 x 30,
    // and moved by (13.5, 21) it ends at (213.5, 141). Bands of 7 rows divide neither 120 nor 150
    // evenly, and the half-pixel shift puts edges between pixels.
    const QList<Case> cases = {
        { "plain", { 200, 120 }, {}, ImagePaint::shapeBandRows },
        { "quarter_size", { 50, 30 }, QTransform::fromScale(0.25, 0.25), ImagePaint::shapeBandRows },
        { "translated_odd_bands", { 230, 150 }, QTransform::fromTranslate(13.5, 21), 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QImage once(c.canvas, QImage::Format_RGB32), banded(c.canvas, QImage::Format_RGB32);
        once.fill(Qt::white);
        banded.fill(Qt::white);
        {
            // The inner scope ends the painter before its image is read below.
            QPainter p(&once);
            p.setTransform(c.transform);
            shapes(p);
        }
        {
            QPainter p(&banded);
            p.setTransform(c.transform);
            ImagePaint::paintInBands(p, QRectF(0, 0, 200, 120), c.rows, [&] { shapes(p); });
            EXPECT_FALSE(p.hasClipping()) << "the bands' clip is undone";
        }
        EXPECT_TRUE(once == banded);
        // The sampled point lies inside the disc in each case. With the translation it is pixel
        // (76, 75), which is (62.5, 54) in the scene, close to the centre at (70, 60).
        EXPECT_NE(once.pixel(c.canvas.width() / 3, c.canvas.height() / 2), qRgb(255, 255, 255)) << "something was drawn";
    }
}

// The painter comes back as it was given: its clip and hints are the caller's.
TEST(ImagePaint, LeavesThePaintersStateAsItFoundIt)
{
    QImage canvas(100, 100, QImage::Format_RGB32);
    QPainter p(&canvas);
    // Smaller than the target drawn next, so the call has to work within a clip it did not set and
    // hand that same clip back. The hint checked at the end is off on a new painter.
    p.setClipRect(QRect(10, 10, 50, 50));
    ImagePaint::drawSmoothlyScaled(p, QRectF(0, 0, 100, 100), pattern({ 25, 25 }), QRectF(0, 0, 25, 25));
    EXPECT_EQ(p.clipBoundingRect(), QRectF(10, 10, 50, 50));
    EXPECT_FALSE(p.testRenderHint(QPainter::SmoothPixmapTransform));
}

} // namespace
