/*
 * Supplies the colours as small functions, computed on each call, so callers pass the theme in and
 * keep no colour state here. Several dark variants are translucent white that lets the background
 * shine through.
 */
#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the favourites screens, by theme; selection uses the primary colour, danger the
/// error colour.
namespace FavoritesPalette {
// Replaces the alpha of `base` instead of multiplying it; `alpha` runs from 0 to 1.
inline QColor tint(const QColor &base, qreal alpha)
{
    QColor c = base;
    c.setAlphaF(float(alpha));
    return c;
}
inline QColor card(bool dark)
{
    return DesignTokens::cardColor(dark);
}
inline QColor cardBorder(bool dark)
{
    // An alpha of 20 out of 255 is about 8 percent white.
    return dark ? QColor(255, 255, 255, 20) : QColor(0xE2, 0xE8, 0xF0);
}
inline QColor chipFill(bool dark)
{
    return dark ? QColor(255, 255, 255, 15) : QColor(255, 255, 255, 230);
}
inline QColor optionFill(bool dark)
{
    return dark ? QColor(0x1E, 0x29, 0x3B, 153) : QColor(255, 255, 255, 179);
}
inline QColor editBlue()
{
    return QColor(0x3B, 0x82, 0xF6);
}
inline QColor rerororTile()
{
    return QColor(0x3B, 0x82, 0xF6);
}
inline QColor chineseTile()
{
    return QColor(0x22, 0xC5, 0x5E);
}
inline QColor wakeLockGreen()
{
    return QColor(0x22, 0xC5, 0x5E);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor onFill()
{
    return QColor(255, 255, 255);
}
} // namespace FavoritesPalette
