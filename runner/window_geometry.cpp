/*
 * Scales a window rectangle from 96 DPI units to a screen's pixels and finds the screen nearest to
 * a point.
 */
#include "window_geometry.h"

#include <cmath>
#include <limits>

namespace {

int scaled(int value, double scale)
{
    // Truncates toward zero: at 120 DPI the scale is 1.25, so 10 becomes 12 and -10 becomes -12.
    return int(std::trunc(double(value) * scale));
}

qint64 squaredDistance(const QRect &rect, QPoint p)
{
    // QRect's right edge is its last pixel inside, so a point on it has distance 0.
    const qint64 dx = p.x() < rect.left() ? rect.left() - p.x() : (p.x() > rect.right() ? p.x() - rect.right() : 0);
    const qint64 dy = p.y() < rect.top() ? rect.top() - p.y() : (p.y() > rect.bottom() ? p.y() - rect.bottom() : 0);
    return dx * dx + dy * dy;
}

} // namespace

QRect ScaledWindowRect(QPoint origin, QSize size, double dpi)
{
    const double scale = dpi / 96.0;
    return QRect(scaled(origin.x(), scale), scaled(origin.y(), scale), scaled(size.width(), scale),
        scaled(size.height(), scale));
}

int NearestScreen(const QList<QRect> &screens, QPoint point)
{
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 d = squaredDistance(screens.at(i), point);
        // The strict comparison keeps the earlier screen on a tie; an empty list returns -1.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
