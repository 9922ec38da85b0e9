/*
 * Strokes one smooth curve down through the node centres, which it computes itself from the
 * numbers given at construction.
 */
#include "modules/quest_learning/views/quest_path_painter.h"

#include "modules/quest_learning/views/quest_palette.h"

#include <QPainter>

#include <cmath>

QPointF QuestPathPainter::center(int i) const
{
    return QPointF(centerX + std::sin(i * M_PI / 2) * amplitude, i * itemHeight + 20 + nodeSize / 2);
}

QPainterPath QuestPathPainter::path() const
{
    QPainterPath out;
    if (levels < 2)
        return out;
    QPointF previous = center(0);
    out.moveTo(previous);
    for (int i = 1; i < levels; ++i) {
        const QPointF next = center(i);
        // Both control points lie halfway between the nodes' heights: for centres at y 60 and 170
        // they are at 115. The curve therefore passes through each inner node vertically, without
        // a kink.
        out.cubicTo(QPointF(previous.x(), previous.y() + itemHeight / 2), QPointF(next.x(), next.y() - itemHeight / 2),
                    next);
        previous = next;
    }
    return out;
}

void QuestPathPainter::paint(QPainter &painter, const QSizeF &) const
{
    if (levels < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QuestPalette::alpha(QuestPalette::grey(), 0.3), 8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A brush would fill the open curve's bends.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path());
    painter.restore();
}
