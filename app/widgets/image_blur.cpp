#include "widgets/image_blur.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Box widths whose three passes approximate a Gaussian of `sigma`.
std::array<int, 3> boxesForGauss(qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

// (sum + width / 2) / width for every sum a window of `width` 8-bit values can reach: a lookup
// instead of four divisions per pixel.
std::vector<quint8> roundedMeans(int width)
{
    std::vector<quint8> means(size_t(255 * width + 1));
    for (size_t sum = 0; sum < means.size(); ++sum)
        means[sum] = quint8((int(sum) + width / 2) / width);
    return means;
}

quint32 channel(quint32 pixel, int c)
{
    return (pixel >> (8 * c)) & 0xFF;
}

// The pixel whose channels are the rounded means of the four window sums.
quint32 meanPixel(const quint32 *sum, const std::vector<quint8> &means)
{
    return quint32(means[sum[0]]) | quint32(means[sum[1]]) << 8 | quint32(means[sum[2]]) << 16
        | quint32(means[sum[3]]) << 24;
}

// One horizontal box pass of radius r along each row, edge pixels repeated.
void boxRows(const QImage &image, QImage &out, int r, const std::vector<quint8> &means)
{
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto *src = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y));
        auto at = [&](int i) { return src[std::clamp(i, 0, w - 1)]; };
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(at(i), c);
        for (int x = 0; x < w; ++x) {
            dst[x] = meanPixel(sum, means);
            const quint32 add = at(x + r + 1), sub = at(x - r);
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(add, c) - channel(sub, c);
        }
    }
}

// One vertical box pass of radius r, edge rows repeated. It walks the rows in memory order with a
// running sum per column: walking down each column touched a new cache line at every pixel.
void boxColumns(const QImage &image, QImage &out, int r, const std::vector<quint8> &means)
{
    const int w = image.width(), h = image.height();
    auto row = [&](int y) { return reinterpret_cast<const quint32 *>(image.constScanLine(std::clamp(y, 0, h - 1))); };
    std::vector<quint32> sums(size_t(4 * w), 0);
    for (int i = -r; i <= r; ++i) {
        const quint32 *src = row(i);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                sums[size_t(4 * x + c)] += channel(src[x], c);
    }
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y));
        const quint32 *add = row(y + r + 1), *sub = row(y - r);
        for (int x = 0; x < w; ++x) {
            quint32 *sum = &sums[size_t(4 * x)];
            dst[x] = meanPixel(sum, means);
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(add[x], c) - channel(sub[x], c);
        }
    }
}


} // namespace

QImage ImageBlur::gaussian(const QImage &image, qreal sigma)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0 || out.isNull())
        return out;
    QImage scratch(out.size(), out.format());
    scratch.setDevicePixelRatio(out.devicePixelRatio());
    const qreal scaled = sigma * out.devicePixelRatio();
    for (int box : boxesForGauss(scaled)) {
        const int r = (box - 1) / 2;
        if (r <= 0)
            continue;
        const std::vector<quint8> means = roundedMeans(2 * r + 1);
        boxRows(out, scratch, r, means);
        std::swap(out, scratch);
        boxColumns(out, scratch, r, means);
        std::swap(out, scratch);
    }
    return out;
}

namespace {

// The mean of each k-by-k block (the last ones repeat the edge pixels), premultiplied.
QImage blockMeans(const QImage &image, int k)
{
    const int w = image.width(), h = image.height();
    QImage small((w + k - 1) / k, (h + k - 1) / k, QImage::Format_ARGB32_Premultiplied);
    std::vector<quint32> sums(size_t(small.width()) * 4);
    for (int by = 0; by < small.height(); ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < k; ++dy) {
            const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(std::min(by * k + dy, h - 1)));
            for (int x = 0; x < small.width() * k; ++x) {
                const quint32 pixel = row[std::min(x, w - 1)];
                quint32 *sum = &sums[size_t(x / k) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += channel(pixel, c);
            }
        }
        auto *out = reinterpret_cast<quint32 *>(small.scanLine(by));
        const quint32 n = quint32(k * k);
        for (int bx = 0; bx < small.width(); ++bx) {
            const quint32 *sum = &sums[size_t(bx) * 4];
            out[bx] = (sum[0] + n / 2) / n | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n) << 16
                | ((sum[3] + n / 2) / n) << 24;
        }
    }
    return small;
}

} // namespace

QImage ImageBlur::soft(const QImage &image, qreal sigma)
{
    const qreal dpr = image.devicePixelRatio();
    const qreal pixels = sigma * dpr;
    const int k = pixels >= 8 ? 4 : pixels >= 4 ? 2 : 1;
    if (k == 1 || image.width() < 4 * k || image.height() < 4 * k)
        return gaussian(image, sigma);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage blurred = gaussian(blockMeans(source, k), pixels / k);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    {
        // Enlarged with the painter, whose smooth transform samples at pixel centres: the block
        // means sit where their blocks are, so nothing shifts.
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(out.rect()), blurred, QRectF(0, 0, qreal(out.width()) / k, qreal(out.height()) / k));
    }
    out.setDevicePixelRatio(dpr);
    return out;
}
