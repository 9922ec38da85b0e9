#include "design/box_shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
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

// The radius of each of the three box passes for a Gaussian of `sigma`, 0 for no blur.
int boxRadius(qreal sigma)
{
    if (sigma < 0.5)
        return 0;
    const int d = int(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    return std::max(1, d / 2);
}

// Three box passes approximate a Gaussian of the given sigma (W3C filter effects recipe).
void gaussianBlur(std::vector<int> &plane, int w, int h, qreal sigma)
{
    const int r = boxRadius(sigma);
    if (r == 0)
        return;
    std::vector<int> tmp(plane.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(plane, tmp, w, h, r, true);
        boxPass(tmp, plane, w, h, r, false);
    }
}

QString shadowKey(int w, int h, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    return QStringLiteral("zorvik-shadow:%1x%2:%3:%4:%5:%6")
        .arg(w)
        .arg(h)
        .arg(radius)
        .arg(shadow.blur)
        .arg(shadow.colour.rgba(), 0, 16)
        .arg(dpr);
}

QString shadowKey(QSizeF shape, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const qreal margin = blurExtent(shadow.blur);
    return shadowKey(int(std::ceil((shape.width() + 2 * margin) * dpr)),
        int(std::ceil((shape.height() + 2 * margin) * dpr)), radius, shadow, dpr);
}

QPixmap shadowPixmap(QSizeF shape, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const qreal margin = blurExtent(shadow.blur);
    const int w = int(std::ceil((shape.width() + 2 * margin) * dpr));
    const int h = int(std::ceil((shape.height() + 2 * margin) * dpr));
    const QString key = shadowKey(w, h, radius, shadow, dpr);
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

// Where a long shadow can be cut along one axis, in device pixels: the mask is the same for every
// column (row) between the corners, and three box passes reach 3r further, so the blurred picture
// repeats one column (row) over the middle. `cut` is that column of the shortened pixmap, `removed`
// how many copies of it the full one has besides; `removed` stays 0 when the shadow is too short.
struct AxisCut {
    int cut = 0;
    int removed = 0;
};

AxisCut axisCut(qreal length, qreal margin, qreal radius, int reach, qreal dpr)
{
    // A pixel of slack on each side for the antialiased corner's last column.
    const int first = int(std::ceil((margin + radius) * dpr)) + 1;
    const int last = int(std::floor((margin + length - radius) * dpr)) - 2;
    const int cut = first + reach;
    const int removed = last - (cut + reach);
    // Below a few dozen pixels the saving is not worth the extra draws.
    if (removed < 32)
        return {};
    return { cut, removed };
}

// Draws the shortened pixmap as the whole one: eight pieces as they are and the repeated middle
// column and row stretched over what was removed. Device pixels throughout, so the pieces meet
// exactly; false when the painter's transform is more than a translation (the whole pixmap is
// then scaled, and so is drawn whole).
bool paintSliced(QPainter &painter, const QPointF &topLeft, const QPixmap &pixmap, AxisCut x, AxisCut y)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate)
        return false;
    const QPointF origin = device.map(topLeft);
    const int ox = qRound(origin.x()), oy = qRound(origin.y());
    const int pw = pixmap.width(), ph = pixmap.height();
    // Source spans of the shortened pixmap and the widths they cover in the whole one.
    const int xs[4] = { 0, x.cut, x.cut + 1, pw };
    const int xw[3] = { x.cut, x.removed + 1, pw - x.cut - 1 };
    const int ys[4] = { 0, y.cut, y.cut + 1, ph };
    const int yh[3] = { y.cut, y.removed + 1, ph - y.cut - 1 };
    // The painter's own translation stays (a widget painted into its parent's picture carries an
    // offset no transform call undoes): each piece's device rectangle is drawn at its logical place.
    const QPointF shift(device.dx(), device.dy());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    int ty = oy;
    for (int row = 0; row < 3; ++row) {
        int tx = ox;
        for (int col = 0; col < 3; ++col) {
            const QRect source(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            if (!source.isEmpty())
                painter.drawPixmap(QRectF(tx, ty, xw[col], yh[row]).translated(-shift), pixmap, source);
            tx += xw[col];
        }
        ty += yh[row];
    }
    painter.restore();
    return true;
}

struct Cuts {
    AxisCut x, y;
    bool any() const { return x.removed > 0 || y.removed > 0; }
};

// A card's shadow is mostly the same column (row) over and over: the pixmap of a shorter shape
// holds everything but the repeats, a small part of a window-wide card's 0.5-1 MB.
Cuts cutsFor(const QSizeF &shape, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    // Under a pixel ratio the whole pixmap is drawn scaled, which the pieces cannot match exactly.
    if (dpr != 1)
        return {};
    const qreal margin = blurExtent(shadow.blur);
    const int reach = 3 * boxRadius(shadow.blur / 2 * dpr);
    return { axisCut(shape.width(), margin, radius, reach, dpr), axisCut(shape.height(), margin, radius, reach, dpr) };
}

QSizeF shorterShape(const QSizeF &shape, const Cuts &cuts, qreal dpr)
{
    return { shape.width() - cuts.x.removed / dpr, shape.height() - cuts.y.removed / dpr };
}

void paintOne(QPainter &painter, const QRectF &shape, qreal radius, const BoxShadow &shadow, qreal dpr, bool slice)
{
    const qreal margin = blurExtent(shadow.blur);
    const QPointF topLeft = shape.topLeft() - QPointF(margin, margin);
    if (slice) {
        const Cuts cuts = cutsFor(shape.size(), radius, shadow, dpr);
        const AxisCut x = cuts.x, y = cuts.y;
        if (cuts.any()) {
            const QPixmap pixmap = shadowPixmap(shorterShape(shape.size(), cuts, dpr), radius, shadow, dpr);
            const int fullWidth = int(std::ceil((shape.width() + 2 * margin) * dpr));
            const int fullHeight = int(std::ceil((shape.height() + 2 * margin) * dpr));
            // Rounding may make the shorter pixmap a pixel off; it is then drawn whole.
            if (!pixmap.isNull() && pixmap.width() + x.removed == fullWidth && pixmap.height() + y.removed == fullHeight
                && paintSliced(painter, topLeft, pixmap, x, y))
                return;
        }
    }
    painter.drawPixmap(topLeft, shadowPixmap(shape.size(), radius, shadow, dpr));
}

void paintShadows(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows, bool slice)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const BoxShadow &shadow : shadows) {
        if (shadow.colour.alpha() == 0)
            continue;
        const QRectF shape
            = rect.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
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
        paintOne(painter, shape, shapeRadius, shadow, dpr, slice);
    }
}

} // namespace

void BoxShadowPainter::paint(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows)
{
    paintShadows(painter, rect, radius, shadows, true);
}

void BoxShadowPainter::paintWhole(QPainter &painter, const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows)
{
    paintShadows(painter, rect, radius, shadows, false);
}

void BoxShadowPainter::forget(const QRectF &rect, qreal radius, const QList<BoxShadow> &shadows, qreal dpr)
{
    for (const BoxShadow &shadow : shadows) {
        if (shadow.blur <= 0)
            continue;
        // As paintShadows makes them: the whole shape's pixmap, and the shorter one of a cut.
        const QSizeF shape = rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread).size();
        const qreal shapeRadius = std::max<qreal>(0, radius + shadow.spread);
        QPixmapCache::remove(shadowKey(shape, shapeRadius, shadow, dpr));
        const Cuts cuts = cutsFor(shape, shapeRadius, shadow, dpr);
        if (cuts.any())
            QPixmapCache::remove(shadowKey(shorterShape(shape, cuts, dpr), shapeRadius, shadow, dpr));
    }
}

bool BoxShadowPainter::isKept(const QRectF &rect, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const QSizeF shape = rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread).size();
    const qreal shapeRadius = std::max<qreal>(0, radius + shadow.spread);
    const Cuts cuts = cutsFor(shape, shapeRadius, shadow, dpr);
    QPixmap found;
    return QPixmapCache::find(shadowKey(shape, shapeRadius, shadow, dpr), &found)
        || (cuts.any()
            && QPixmapCache::find(shadowKey(shorterShape(shape, cuts, dpr), shapeRadius, shadow, dpr), &found));
}

QSize BoxShadowPainter::keptSize(const QRectF &rect, qreal radius, const BoxShadow &shadow, qreal dpr)
{
    const QRectF shape = rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    const qreal shapeRadius = std::max<qreal>(0, radius + shadow.spread);
    const qreal margin = blurExtent(shadow.blur);
    const QSizeF kept = shorterShape(shape.size(), cutsFor(shape.size(), shapeRadius, shadow, dpr), dpr);
    return { int(std::ceil((kept.width() + 2 * margin) * dpr)), int(std::ceil((kept.height() + 2 * margin) * dpr)) };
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
