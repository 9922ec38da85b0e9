#include "design/box_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPaintDevice>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The Gaussian of a CSS blur of B has sigma B/2 and is visible out to about 3 sigma.
qreal blurExtent(qreal blur)
{
    return std::max<qreal>(0, blur) * 1.5;
}

// One horizontal or vertical box-blur pass of radius r over an 8-bit alpha plane.
void boxPass(const std::vector<int> &src, std::vector<int> &dst, int w, int h, int r, bool horizontal)
{
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> int {
            if (i < 0 || i >= length)
                return 0;
            return horizontal ? src[line * w + i] : src[i * w + line];
        };
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            const int value = (sum + window / 2) / window;
            if (horizontal)
                dst[line * w + i] = value;
            else
                dst[i * w + line] = value;
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

// Three box passes approximate a Gaussian of the given sigma (W3C filter effects recipe).
void gaussianBlur(std::vector<int> &plane, int w, int h, qreal sigma)
{
    if (sigma < 0.5)
        return;
    const int d = int(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    const int r = std::max(1, d / 2);
    std::vector<int> tmp(plane.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(plane, tmp, w, h, r, true);
        boxPass(tmp, plane, w, h, r, false);
    }
}

QPixmap shadowPixmap(QSizeF shape, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const qreal margin = blurExtent(shadow.blur);
    const int w = int(std::ceil((shape.width() + 2 * margin) * dpr));
    const int h = int(std::ceil((shape.height() + 2 * margin) * dpr));
    const QString key = QStringLiteral("zorvik-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(w)
                            .arg(h)
                            .arg(radius)
                            .arg(shadow.blur)
                            .arg(shadow.colour.rgba(), 0, 16)
                            .arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    if (w <= 0 || h <= 0)
        return {};

    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(margin, margin), shape), radius, radius);
    }
    std::vector<int> plane(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            plane[size_t(y) * w + x] = line[x];
    }
    gaussianBlur(plane, w, h, shadow.blur / 2 * dpr);

    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor c = shadow.colour;
    for (int y = 0; y < h; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = plane[size_t(y) * w + x] * c.alpha() / 255;
            out[x] = qRgba(c.red() * a / 255, c.green() * a / 255, c.blue() * a / 255, a);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

void BoxShadowPainter::paint(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const BoxShadow &shadow : shadows) {
        if (shadow.colour.alpha() == 0)
            continue;
        const QRectF shape = rect.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread,
                                                                     shadow.spread, shadow.spread);
        if (shape.width() <= 0 || shape.height() <= 0)
            continue;
        const qreal shapeRadius = std::max<qreal>(0, radius + shadow.spread);
        if (shadow.blur <= 0) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow.colour);
            painter.drawRoundedRect(shape, shapeRadius, shapeRadius);
            painter.restore();
            continue;
        }
        const QPixmap pixmap = shadowPixmap(shape.size(), shapeRadius, shadow, dpr);
        const qreal margin = blurExtent(shadow.blur);
        painter.drawPixmap(shape.topLeft() - QPointF(margin, margin), pixmap);
    }
}

qreal BoxShadowPainter::reach(const QList<BoxShadow> &shadows)
{
    qreal most = 0;
    for (const BoxShadow &shadow : shadows) {
        const qreal offset = std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
        most = std::max(most, blurExtent(shadow.blur) + shadow.spread + offset);
    }
    return std::max<qreal>(0, std::ceil(most));
}
