#include "design/app_logo.h"

#include "design/design_tokens.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {
QSvgRenderer &appLogoRenderer()
{
    static QSvgRenderer renderer(AppLogo::svgAsset);
    return renderer;
}
} // namespace

bool AppLogo::isAvailable()
{
    return appLogoRenderer().isValid();
}

void AppLogo::paint(QPainter &painter, const QRectF &box, qreal radius)
{
    if (box.isEmpty())
        return;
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

QImage AppLogo::image(int side, qreal radius)
{
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p, QRectF(0, 0, side, side), radius);
    return out;
}
