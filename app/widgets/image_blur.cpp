#include "widgets/image_blur.h"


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

// One box pass along a line of `n` pixels with stride `step` (in pixels), edge pixels repeated.
void boxLine(const quint32 *src, quint32 *dst, int n, int step, int r)
{
    if (r <= 0 || n <= 0) {
        for (int i = 0; i < n; ++i)
            dst[i * step] = src[i * step];
        return;
    }
    const int width = 2 * r + 1;
    auto at = [&](int i) { return src[std::clamp(i, 0, n - 1) * step]; };
    quint32 sum[4] = {0, 0, 0, 0};
    for (int i = -r; i <= r; ++i) {
        const quint32 p = at(i);
        for (int c = 0; c < 4; ++c)
            sum[c] += (p >> (8 * c)) & 0xFF;
    }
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

void imageBlurBoxPass(QImage &image, QImage &scratch, int r, bool horizontal)
{
    const int w = image.width(), h = image.height();
    const int stride = int(image.bytesPerLine() / 4);
    const auto *src = reinterpret_cast<const quint32 *>(image.constBits());
    auto *dst = reinterpret_cast<quint32 *>(scratch.bits());
    if (horizontal) {
        for (int y = 0; y < h; ++y)
            boxLine(src + y * stride, dst + y * stride, w, 1, r);
    } else {
        for (int x = 0; x < w; ++x)
            boxLine(src + x, dst + x, h, stride, r);
    }
    std::swap(image, scratch);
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
        imageBlurBoxPass(out, scratch, r, true);
        imageBlurBoxPass(out, scratch, r, false);
    }
    return out;
}

