#include "widgets/image_blur.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The blur written the plain way (a division per channel, columns walked one by one): the fast
// one must give the very same pixels, since pictures made with it are compared with golden ones.
void referencePass(const quint32 *src, quint32 *dst, int n, int step, int r)
{
    const int width = 2 * r + 1;
    auto at = [&](int i) { return src[std::clamp(i, 0, n - 1) * step]; };
    quint32 sum[4] = {0, 0, 0, 0};
    for (int i = -r; i <= r; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += (at(i) >> (8 * c)) & 0xFF;
    for (int i = 0; i < n; ++i) {
        quint32 out = 0;
        for (int c = 0; c < 4; ++c)
            out |= ((sum[c] + width / 2) / width) << (8 * c);
        dst[i * step] = out;
        const quint32 add = at(i + r + 1), sub = at(i - r);
        for (int c = 0; c < 4; ++c)
            sum[c] += ((add >> (8 * c)) & 0xFF) - ((sub >> (8 * c)) & 0xFF);
    }
}

QImage referenceBlur(const QImage &image, qreal sigma)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal scaled = sigma * out.devicePixelRatio();
    const qreal ideal = std::sqrt(12 * scaled * scaled / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const qreal m = std::round((12 * scaled * scaled - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    QImage scratch(out.size(), out.format());
    const int w = out.width(), h = out.height(), stride = int(out.bytesPerLine() / 4);
    for (int i = 0; i < 3; ++i) {
        const int r = ((i < m ? lower : lower + 2) - 1) / 2;
        if (r <= 0)
            continue;
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const auto *src = reinterpret_cast<const quint32 *>(out.constBits());
            auto *dst = reinterpret_cast<quint32 *>(scratch.bits());
            if (horizontal) {
                for (int y = 0; y < h; ++y)
                    referencePass(src + y * stride, dst + y * stride, w, 1, r);
            } else {
                for (int x = 0; x < w; ++x)
                    referencePass(src + x, dst + x, h, stride, r);
            }
            std::swap(out, scratch);
        }
    }
    return out;
}

QImage noise(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = random.bounded(256);
            image.setPixel(x, y, qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a));
        }
    return image;
}

} // namespace

TEST(ImageBlur, GivesThePixelsOfThePlainBoxBlurForEveryShapeAndRadius)
{
    struct Case {
        int w, h;
        qreal sigma, dpr;
    };
    // Lines one pixel thin, radii wider than the picture, a picture of a high-density screen.
    const std::array cases{Case{1, 1, 3, 1}, Case{1, 40, 2, 1}, Case{37, 1, 5, 1}, Case{64, 48, 0.7, 1},
        Case{31, 17, 12, 1}, Case{120, 90, 6, 2}, Case{9, 200, 40, 1}};
    quint32 seed = 7;
    for (const Case &c : cases) {
        QImage image = noise(c.w, c.h, seed++);
        image.setDevicePixelRatio(c.dpr);
        const QImage fast = ImageBlur::gaussian(image, c.sigma);
        const QImage plain = referenceBlur(image, c.sigma);
        ASSERT_EQ(fast.size(), plain.size());
        EXPECT_EQ(fast.devicePixelRatio(), c.dpr);
        EXPECT_TRUE(fast == plain) << c.w << "x" << c.h << " sigma " << c.sigma << " dpr " << c.dpr;
    }
}

TEST(ImageBlur, KeepsAFlatColourAndSpreadsASinglePoint)
{
    QImage flat(50, 30, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgba(40, 80, 120, 200));
    const QImage blurredFlat = ImageBlur::gaussian(flat, 8);
    EXPECT_EQ(blurredFlat.pixel(0, 0), flat.pixel(0, 0)); // the edge repeats: no darkening border
    EXPECT_EQ(blurredFlat.pixel(49, 29), flat.pixel(49, 29));

    QImage point(41, 41, QImage::Format_ARGB32_Premultiplied);
    point.fill(Qt::transparent);
    point.setPixel(20, 20, qRgba(255, 255, 255, 255));
    const QImage spread = ImageBlur::gaussian(point, 3);
    EXPECT_GT(qAlpha(spread.pixel(20, 20)), qAlpha(spread.pixel(23, 20)));
    EXPECT_GT(qAlpha(spread.pixel(23, 20)), 0);
    EXPECT_EQ(qAlpha(spread.pixel(23, 20)), qAlpha(spread.pixel(20, 23))); // the same both ways
    EXPECT_EQ(qAlpha(spread.pixel(0, 0)), 0);
}

namespace {

// A page-like picture: a gradient, soft and hard-edged shapes, fine lines and text-sized dots.
QImage pageLike(QSize size, qreal dpr)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(248, 250, 252));
    gradient.setColorAt(1, QColor(120, 160, 220));
    p.fillRect(QRect(QPoint(0, 0), size), gradient);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 120, 40, 180));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(size.width() * 0.3, size.height() * 0.4), size.height() * 0.3, size.height() * 0.3);
    p.setPen(QPen(QColor(20, 30, 60), 1));
    for (int x = 0; x < size.width(); x += 7)
        p.drawLine(x, 0, x + 20, size.height());
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i)
        p.fillRect(QRect(random.bounded(size.width()), random.bounded(size.height()), 2, 2), QColor(0, 0, 0));
    return image;
}

// The largest channel difference, leaving out `margin` pixels along each edge.
int largestDifference(const QImage &a, const QImage &b, int margin = 0)
{
    int largest = 0;
    for (int y = margin; y < a.height() - margin; ++y)
        for (int x = margin; x < a.width() - margin; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    return largest;
}

} // namespace

// The frosted panels' blur, made smaller and enlarged, looks as the full one does: within a few
// levels wherever the edges are three sigmas away (a panel blurs that much more than it shows),
// and not far off along them, for the sigmas and pixel ratios the panels use.
TEST(ImageBlur, TheSoftBlurStaysWithinAFewLevelsOfTheFullOne)
{
    const struct Case {
        QSize size;
        qreal sigma;
        qreal dpr;
        int levels;
        int alongEdges;
    } cases[] = {
        { { 1260, 112 }, 10, 1, 4, 16 },
        { { 400, 300 }, 10, 2, 4, 32 },
        { { 203, 77 }, 12, 1, 4, 16 },
        { { 300, 90 }, 5, 1, 4, 16 },
        { { 300, 90 }, 2, 1, 0, 0 },
        { { 10, 10 }, 10, 1, 0, 0 },
    }; // the last two, a narrow blur and a tiny picture, are the full blur itself
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.size.width() << "x" << c.size.height() << " sigma " << c.sigma << " dpr " << c.dpr);
        const QImage image = pageLike(c.size, c.dpr);
        const QImage full = ImageBlur::gaussian(image, c.sigma);
        const QImage soft = ImageBlur::soft(image, c.sigma);
        ASSERT_EQ(soft.size(), full.size());
        EXPECT_EQ(soft.format(), full.format());
        EXPECT_EQ(soft.devicePixelRatio(), c.dpr);
        EXPECT_LE(largestDifference(soft, full, int(3 * c.sigma * c.dpr)), c.levels);
        EXPECT_LE(largestDifference(soft, full), c.alongEdges);
    }
}
