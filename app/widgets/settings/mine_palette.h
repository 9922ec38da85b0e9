/*
 * Supplies fixed colours through small inline functions, each building a new QColor and keeping no
 * state. Those with a `dark` parameter pick one of two values, so the caller passes the current
 * theme and asks again after it changes; the rest are the same in both themes. Several functions
 * return equal colours but hold their own numbers, so changing one leaves its twin as it was.
 */
#pragma once

#include <QColor>

/// The personal centre's own colours, beside the design tokens: the user card's night-glass
/// look with its gold trim, the tile panel and the sign-out bar.
namespace MinePalette {

// User card (plain look).
inline QColor cardFillStart()
{
    return QColor::fromRgbF(0x1A / 255.0, 0x1A / 255.0, 0x1A / 255.0, 0.6);
}
inline QColor cardFillEnd()
{
    return QColor::fromRgbF(0x2C / 255.0, 0x2C / 255.0, 0x2C / 255.0, 0.6);
}
inline QColor haloCentre()
{
    // The same red, green and blue as gold(), at 20 % opacity; goldShadow() uses them at 35 %.
    return QColor::fromRgbF(1.0, 0xD7 / 255.0, 0.0, 0.2);
}
inline QColor ringStart()
{
    return QColor::fromRgba(0xFFFFE082);
}
inline QColor ringEnd()
{
    return QColor::fromRgba(0xFFFFC107);
}
inline QColor ringGlow()
{
    // The number reads as alpha, red, green, blue: 0x66 is 102 of 255, or 40 %. fromRgba keeps
    // that alpha, whereas QColor's constructor from a QRgb ignores it.
    return QColor::fromRgba(0x66FFC845);
}
inline QColor borderStop0()
{
    return QColor::fromRgba(0xFFFFD700);
}
inline QColor borderStop1()
{
    return QColor::fromRgba(0xFFFFA000);
}
inline QColor borderStop2()
{
    return QColor::fromRgba(0xFFFFECB3);
}
inline QColor gold()
{
    return QColor::fromRgba(0xFFFFD700);
}
inline QColor goldShadow()
{
    return QColor::fromRgbF(1.0, 0xD7 / 255.0, 0.0, 0.35);
}
inline QColor idText()
{
    return QColor::fromRgbF(1, 1, 1, 0.7);
}
inline QColor sheen()
{
    return QColor::fromRgbF(1, 1, 1, 0.1);
}
inline QColor clear()
{
    // White with no opacity; Qt::transparent has black channels instead.
    return QColor::fromRgbF(1, 1, 1, 0);
}

// Tile panel.
inline QColor gridFill(bool dark)
{
    return dark ? QColor::fromRgbF(0x1E / 255.0, 0x29 / 255.0, 0x3B / 255.0, 0.7) : QColor::fromRgbF(1, 1, 1, 0.8);
}
inline QColor gridOutline(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor::fromRgbF(1, 1, 1, 0.8);
}
inline QColor gridTitle(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFF8FAFC : 0xFF1E293B);
}
inline QColor tileTitle(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF94A3B8 : 0xFF64748B);
}

// Sign-in prompt.
inline QColor promptFill(bool dark)
{
    // Shares its dark base with gridFill() but is a little more opaque: 0.8 against 0.7, and 0.85
    // against 0.8 in light.
    return dark ? QColor::fromRgbF(0x1E / 255.0, 0x29 / 255.0, 0x3B / 255.0, 0.8) : QColor::fromRgbF(1, 1, 1, 0.85);
}
inline QColor promptTitle(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFF8FAFC : 0xFF1E293B);
}
inline QColor promptSubtitle(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF94A3B8 : 0xFF64748B);
}
inline QColor onPrimary()
{
    return QColor::fromRgba(0xFFFFFFFF);
}

// Sign-out bar.
inline QColor signOutRed()
{
    return QColor::fromRgba(0xFFEF4444);
}

} // namespace MinePalette
