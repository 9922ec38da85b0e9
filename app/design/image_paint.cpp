#include "design/image_paint.h"

#include <QImage>
#include <QPainter>

void ImagePaint::drawSmoothlyScaled(QPainter &painter, const QRectF &target, const QImage &image, const QRectF &source)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform toDevice = painter.deviceTransform();
    QRectF shown = target;
    if (painter.hasClipping())
        shown = shown.intersected(painter.clipBoundingRect());
    if (toDevice.type() > QTransform::TxScale || shown.isEmpty()) {
        // A rotated or sheared painter cuts no straight bands; it is rare enough to let Qt split it.
        painter.drawImage(target, image, source);
        painter.restore();
        return;
    }
    const QRect rows = toDevice.mapRect(shown).toAlignedRect();
    const QTransform toLogical = toDevice.inverted();
    for (int y = rows.top(); y <= rows.bottom(); y += bandRows) {
        const QRect band(rows.left(), y, rows.width(), std::min(bandRows, rows.bottom() + 1 - y));
        painter.save();
        painter.setClipRect(toLogical.mapRect(QRectF(band)), Qt::IntersectClip);
        painter.drawImage(target, image, source);
        painter.restore();
    }
    painter.restore();
}
