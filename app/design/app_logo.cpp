#include "design/app_logo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// app_logo.svg, drawn here shape by shape in its 160 × 160 units: four shapes do not need Qt Svg,
// whose library would otherwise load before the splash's first frame. The logo test compares this
// drawing with the file's, so the two cannot drift apart.
void paintDrawing(QPainter &painter, const QRectF &box)
{
    constexpr qreal units = 160;
    painter.translate(box.topLeft());
    painter.scale(box.width() / units, box.height() / units);
    const QRectF tile(0, 0, units, units);
    QLinearGradient fill(0, 0, units, units);
    fill.setColorAt(0, QColor(0x5B, 0x5F, 0xF0));
    fill.setColorAt(1, QColor(0x9D, 0x5C, 0xF6));
    painter.fillRect(tile, fill);
    QLinearGradient sheen(0, 0, 0, units);
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.16f));
    sheen.setColorAt(0.55, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(tile, sheen);
    const QPointF letter[] = { { 48, 64 }, { 112, 64 }, { 48, 124 }, { 112, 124 } };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(letter, 4);
    painter.setPen(QPen(QColor(0xFB, 0xBF, 0x24), 14, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(84, 42), QPointF(102, 22));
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
    paintDrawing(painter, box);
    painter.restore();
}
} // namespace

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
