/*
 * Supplies the page's colours from fixed ARGB constants, some of them chosen by a dark flag.
 * Nothing here follows the theme, so callers must ask again after it changes.
 */
#pragma once

#include <QColor>

/// The fixed colours of the invitation page.
namespace InvitePalette {
inline QColor rgba(QRgb v)
{
    return QColor::fromRgba(v);
}
// Replaces the alpha of the constant and does not scale it: alpha(white, 0.2) is white at 20
// percent.
inline QColor alpha(QRgb v, qreal a)
{
    QColor c = QColor::fromRgba(v);
    c.setAlphaF(float(a));
    return c;
}
inline constexpr QRgb darkCard = 0xFF2C2C2E;
inline constexpr QRgb lightHeading = 0xFF2D3436;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb green = 0xFF10B981;
inline constexpr QRgb orange = 0xFFF59E0B;
inline constexpr QRgb blue = 0xFF3B82F6;
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb black = 0xFF000000;

inline QColor card(bool dark)
{
    return dark ? rgba(darkCard) : rgba(white);
}
inline QColor heading(bool dark)
{
    return dark ? rgba(white) : rgba(lightHeading);
}
inline QColor muted(bool dark)
{
    return dark ? alpha(white, 0.6) : rgba(0xFF757575);
}
inline QColor divider(bool dark)
{
    return dark ? alpha(white, 0.12) : rgba(0xFFEEEEEE);
}
} // namespace InvitePalette
