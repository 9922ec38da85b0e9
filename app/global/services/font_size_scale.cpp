/*
 * Maps six named text sizes to their factor, label and name through one constant table, which each
 * lookup and the nearest-value search walk.
 */
#include "global/services/font_size_scale.h"

#include <cmath>
#include <limits>

namespace {

struct Row {
    FontSizeScale::Value value;
    qreal scale;
    const char *label;
    const char *name;
};

// Keep the rows in ascending scale and "standard" at index 2: values(), the tie rule of fromScale
// and the fallback of rowOf depend on it.
constexpr Row rows[] = {
    {FontSizeScale::extraSmall, 0.75, "极小", "extraSmall"},
    {FontSizeScale::small, 0.9, "小", "small"},
    {FontSizeScale::standard, 1.0, "标准", "standard"},
    {FontSizeScale::large, 1.15, "大", "large"},
    {FontSizeScale::extraLarge, 1.35, "超大", "extraLarge"},
    {FontSizeScale::huge, 1.6, "非常大", "huge"},
};

const Row &rowOf(FontSizeScale::Value value)
{
    for (const Row &row : rows) {
        if (row.value == value)
            return row;
    }
    // Reached only by a value without a row, such as an integer cast to the enum.
    return rows[2];
}

} // namespace

qreal FontSizeScale::scale() const
{
    return rowOf(m_value).scale;
}

QString FontSizeScale::label() const
{
    return QString::fromUtf8(rowOf(m_value).label);
}

QString FontSizeScale::toString() const
{
    return QStringLiteral("FontSizeScale.") + QLatin1String(rowOf(m_value).name);
}

FontSizeScale FontSizeScale::fromScale(qreal x)
{
    // Stays the answer when no distance is below infinity, as for NaN or an infinite x. For 1.05
    // the distances are 0.05 to standard and 0.10 to large, so standard wins.
    FontSizeScale best = standard;
    qreal bestDistance = std::numeric_limits<qreal>::infinity();
    for (const Row &row : rows) {
        const qreal distance = std::abs(row.scale - x);
        // Strictly smaller: on a tie the earlier (smaller) scale wins; NaN never wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = row.value;
        }
    }
    return best;
}

QList<FontSizeScale> FontSizeScale::values()
{
    QList<FontSizeScale> list;
    for (const Row &row : rows)
        list.append(row.value);
    return list;
}
