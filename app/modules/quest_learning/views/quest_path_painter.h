#pragma once

#include <QPainterPath>
#include <QSizeF>

class QPainter;

/// The winding path behind the map's nodes: one cubic curve between each pair of consecutive
/// node centres, stroked 8 px wide in grey at 30 %.
class QuestPathPainter {
public:
    QuestPathPainter(int levelCount, double nodeSize, double itemHeight, double amplitude, double centerX)
        : levels(levelCount), nodeSize(nodeSize), itemHeight(itemHeight), amplitude(amplitude), centerX(centerX)
    {
    }

    int levels;
    double nodeSize;
    double itemHeight;
    double amplitude;
    double centerX;

    /// Centre of node `i`.
    QPointF center(int i) const;
    /// The path (empty with fewer than two levels).
    QPainterPath path() const;
    void paint(QPainter &painter, const QSizeF &size) const;
};
