#include "utils/share_poster/share_poster_image_painter.h"

#include <QPainter>

void SharePosterImagePainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (m_image.isNull() || size.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), m_image, QRectF(0, 0, m_image.width(), m_image.height()));
    painter.restore();
}

bool SharePosterImagePainter::shouldRepaint(const SharePosterImagePainter &previous) const
{
    // QImage copies share their data: the cache key tells one picture object from another.
    return previous.m_image.cacheKey() != m_image.cacheKey();
}
