#pragma once

#include <QPainter>
#include <QRectF>

#include <algorithm>

/// The drawing frame the kit's icons share: icons are drawn on a 24-unit square, like Material
/// icons, centred in the box they are given with its smaller side as their size.
namespace IconCanvas {

template <typename Draw>
void paint24(QPainter &painter, const QRectF &box, Draw &&draw)
{
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    draw(painter);
    painter.restore();
}

} // namespace IconCanvas
