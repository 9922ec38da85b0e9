/*
 * Each function returns a fixed ARGB colour, and those taking `dark` choose between two.
 */
#pragma once

#include <QColor>

/// The fixed colours of the traditional screens; scheme colours come from DesignTokens.
namespace TraditionalPalette {
inline QColor green()
{
    return QColor::fromRgba(0xFF10B981);
}
inline QColor red()
{
    return QColor::fromRgba(0xFFEF4444);
}
inline QColor violet()
{
    return QColor::fromRgba(0xFF6C5CE7);
}
inline QColor slashOrange(bool dark)
{
    return dark ? QColor::fromRgba(0xFFF5A25D) : QColor::fromRgba(0xFFE67E22);
}
inline QColor warmPaleStart(bool dark)
{
    // fromRgba keeps the alpha byte, which the QRgb constructor would drop: the dark shade is
    // orange at 0x33 (51/255, 20 %), so the background shows through, while the light one is
    // opaque.
    return dark ? QColor::fromRgba(0x33E67E22) : QColor::fromRgba(0xFFFFF4E8);
}
inline QColor warmPaleEnd(bool dark)
{
    return dark ? QColor::fromRgba(0x22E67E22) : QColor::fromRgba(0xFFFFEBD6);
}
inline QColor grey()
{
    return QColor::fromRgba(0xFF9E9E9E);
}
inline QColor white()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
} // namespace TraditionalPalette
