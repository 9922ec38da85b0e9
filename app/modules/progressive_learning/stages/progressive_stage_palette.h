#pragma once

#include <QColor>

/// The fixed colours of the progressive stage screens (scheme colours come from DesignTokens).
namespace ProgressiveStagePalette {
inline QColor green()
{
    return QColor::fromRgba(0xFF22C55E);
}
inline QColor amber()
{
    return QColor::fromRgba(0xFFF59E0B);
}
inline QColor red()
{
    return QColor::fromRgba(0xFFEF4444);
}
inline QColor orange()
{
    return QColor::fromRgba(0xFFF97316);
}
inline QColor grey()
{
    return QColor::fromRgba(0xFF9E9E9E);
}
inline QColor nearBlack()
{
    return QColor::fromRgba(0xFF1E293B);
}
inline QColor white()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
inline QColor lightCard()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
inline QColor darkCard()
{
    return QColor::fromRgba(0xFF1E293B);
}
inline QColor lightGreyText()
{
    return QColor::fromRgba(0xFFB0B0B0);
}
inline QColor dim()
{
    return QColor::fromRgba(0x99000000);
}
/// The colour `t` of the way from `from` to `to` (0: from, 1: to), alpha included.
inline QColor blend(const QColor &from, const QColor &to, qreal t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}
} // namespace ProgressiveStagePalette
