/*
 * Gives the game screens a palette that does not change with the theme, as inline functions that
 * build a new QColor on each call. The named colours are opaque; withAlpha derives the see-through
 * tints from them.
 */
#pragma once

#include <QColor>

/// The fixed colours of the games (the theme's colours come from DesignTokens).
namespace WordGamesStyle {
inline QColor adventure()
{
    return QColor(0xFF, 0x9F, 0x43);
}
inline QColor matchPairs()
{
    return QColor(0x5E, 0x72, 0xE4);
}
inline QColor puzzle()
{
    return QColor(0x2D, 0xCE, 0x89);
}
inline QColor wordChain()
{
    return QColor(0x11, 0xCD, 0xEF);
}
inline QColor wordSpot()
{
    return QColor(0xFB, 0x63, 0x40);
}
inline QColor crossword()
{
    return QColor(0xF5, 0x36, 0x5C);
}
inline QColor green()
{
    return QColor(0x10, 0xB9, 0x81);
}
inline QColor red()
{
    return QColor(0xEF, 0x44, 0x44);
}
inline QColor orange()
{
    return QColor(0xF9, 0x73, 0x16);
}
inline QColor blue()
{
    return QColor(0x3B, 0x82, 0xF6);
}
inline QColor amber()
{
    return QColor(0xF5, 0x9E, 0x0B);
}
inline QColor deepOrange()
{
    return QColor(0xE6, 0x4A, 0x19);
}
inline QColor lightAmber()
{
    return QColor(0xFF, 0xF3, 0xC4);
}
inline QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}
inline QColor lightGrey()
{
    return QColor(0xE5, 0xE7, 0xEB);
}
inline QColor darkGrey()
{
    return QColor(0x37, 0x41, 0x51);
}
inline QColor darkSlate()
{
    return QColor(0x1E, 0x29, 0x3B);
}
inline QColor nearBlackSlate()
{
    return QColor(0x0F, 0x17, 0x2A);
}
inline QColor lightText()
{
    return QColor(0xF1, 0xF5, 0xF9);
}
inline QColor white()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor black()
{
    return QColor(0, 0, 0);
}
// Takes the colour by value, so the caller's own stays as it was. The alpha is replaced, not
// multiplied: a colour already at 0.5, passed with 0.1, comes back at 0.1. Pass a value from 0 to
// 1.
inline QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace WordGamesStyle
