/*
 * Draws large images in horizontal strips and can run a paint job on a pool thread while the
 * caller waits. Smooth scaling goes through the strips, each clipped to whole device pixels. The
 * callback runs once per strip, so it must draw the same picture each time.
 */
#include "design/image_paint.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <climits>

void ImagePaint::paintInBands(QPainter &painter, const QRectF &area, int rows, const std::function<void()> &paint)
{
    const QTransform toDevice = painter.deviceTransform();
    QRectF shown = area;
    if (painter.hasClipping())
        shown = shown.intersected(painter.clipBoundingRect());
    if (shown.isEmpty())
        return;
    // Under rotation or shear a device strip is no longer an upright logical rectangle, so the
    // area is painted in one go.
    if (toDevice.type() > QTransform::TxScale) {
        paint();
        return;
    }
    const QRect device = toDevice.mapRect(shown).toAlignedRect();
    const QTransform toLogical = toDevice.inverted();
    // A height of 150 with 64 rows gives strips of 64, 64 and 22. The step must be positive for
    // the loop to end.
    for (int y = device.top(); y <= device.bottom(); y += rows) {
        const QRect band(device.left(), y, device.width(), std::min(rows, device.bottom() + 1 - y));
        painter.save();
        painter.setClipRect(toLogical.mapRect(QRectF(band)), Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

void ImagePaint::drawSmoothlyScaled(QPainter &painter, const QRectF &target, const QImage &image, const QRectF &source)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintInBands(painter, target, bandRows, [&] { painter.drawImage(target, image, source); });
    painter.restore();
}

void ImagePaint::paintOnPoolThread(const std::function<void()> &paint)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    // First in the queue, and a thread more than the pool allows: it starts at once.
    const int allowed = pool->maxThreadCount();
    pool->start(
        [&] {
            paint();
            done.release();
        },
        INT_MAX);
    pool->setMaxThreadCount(allowed + 1);
    // Waiting here keeps the locals captured by reference alive until the job is done.
    done.acquire();
    pool->setMaxThreadCount(allowed);
}
