#include "design/app_logo.h"

#include "design/design_tokens.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {
QSvgRenderer &appLogoRenderer()
{
    static QSvgRenderer renderer(AppLogo::svgAsset);
    return renderer;
}

void paintOpaque(QPainter &painter, const QRectF &box, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius > 0) {
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.setClipPath(shape, Qt::IntersectClip);
    }
    QSvgRenderer &renderer = appLogoRenderer();
    if (renderer.isValid())
        renderer.render(&painter, box);
    else
        painter.fillRect(box, DesignTokens::primaryGradient());
    painter.restore();
}
} // namespace

bool AppLogo::isAvailable()
{
    return appLogoRenderer().isValid();
}

void AppLogo::paint(QPainter &painter, const QRectF &box, qreal radius)
{
    if (box.isEmpty() || painter.opacity() <= 0)
        return;
    if (painter.opacity() >= 1) {
        paintOpaque(painter, box, radius);
        return;
    }
    // A fading logo fades as one layer, its shapes not showing through each other; drawn straight,
    // every new opacity would also add the drawing's gradients to Qt's colour tables, a cache of 60
    // tables of 12 KB kept for the whole run (a splash fade fills most of it).
    // The layer covers whole device pixels and is put back onto them one to one, so it is not
    // resampled: only a rotated painter gets a resampled layer.
    const QTransform toDevice = painter.deviceTransform();
    const QRect pixels = toDevice.mapRect(box).toAlignedRect();
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        paintOpaque(p, box, radius);
    }
    // What lies between the world transform and the device (the pixel ratio, a widget's offset).
    const QTransform base = painter.worldTransform().inverted() * toDevice;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(QTransform());
    painter.drawImage(base.inverted().mapRect(QRectF(pixels)), layer);
    painter.restore();
}

QImage AppLogo::image(int side, qreal radius)
{
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p, QRectF(0, 0, side, side), radius);
    return out;
}
