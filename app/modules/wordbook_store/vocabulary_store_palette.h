/*
 * Keeps no state and leaves the theme to the caller, who passes the dark flag; a widget that
 * stores one of these colours in a label or style sheet therefore has to be restyled when the
 * theme changes.
 */
#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the wordbook store screens, by theme; accents use the primary colour.
namespace VocabularyStorePalette {
// Replaces the alpha of the base colour instead of scaling it, so a base that is already
// translucent loses its own value. Alpha runs from 0 to 1.
inline QColor tint(const QColor &base, qreal alpha)
{
    QColor c = base;
    c.setAlphaF(float(alpha));
    return c;
}
inline QColor cardBorder(bool dark)
{
    return dark ? QColor(255, 255, 255, 24) : QColor(0xE2, 0xE8, 0xF0);
}
inline QColor chipFill(bool dark)
{
    return dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0xFF, 0xFF, 0xFF);
}
inline QColor chipBorder(bool dark)
{
    return dark ? QColor(255, 255, 255, 36) : QColor(0xCB, 0xD5, 0xE1);
}
inline QColor sidebarFill(bool dark)
{
    // Translucent in both themes, at 80% and 75% opacity, so what lies behind the sidebar shows
    // through.
    return dark ? QColor(0x0F, 0x17, 0x2A, 204) : QColor(255, 255, 255, 191);
}
inline QColor onFill()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor addedFill(bool dark)
{
    return dark ? QColor(255, 255, 255, 20) : QColor(0xF1, 0xF5, 0xF9);
}
inline QColor addedGreen()
{
    return QColor(0x22, 0xC5, 0x5E);
}
inline QColor bookmarkOrange()
{
    return QColor(0xFF, 0x98, 0x00);
}
} // namespace VocabularyStorePalette
