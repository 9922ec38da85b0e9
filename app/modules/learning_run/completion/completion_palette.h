#pragma once

#include "design/palette.h"

#include <QColor>

/// The fixed colours of the completion screen (the scheme colours come from DesignTokens).
namespace CompletionPalette {
inline QColor gold()
{
    return QColor::fromRgba(0xFFFFB300);
}
inline QColor goldLight()
{
    return QColor::fromRgba(0xFFFFD54F);
}
inline QColor goldDeep()
{
    return QColor::fromRgba(0xFFFF8F00);
}
inline QColor goldPale()
{
    return QColor::fromRgba(0xFFFFE082);
}
inline QColor amberButton()
{
    return QColor::fromRgba(0xFFFFA000);
}
inline QColor white()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
inline QColor lightCard()
{
    return QColor::fromRgba(0xF2FFFFFF);
}
inline QColor darkCard()
{
    return QColor::fromRgba(0xCC1E293B);
}
inline QColor lightButton()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
inline QColor darkButton()
{
    return QColor::fromRgba(0xFF1E293B);
}
inline QColor badge()
{
    return QColor::fromRgba(0xFFE53935);
}
/// The four golden shades of the sparkles.
inline QColor sparkle(int i)
{
    static const QRgb shades[] = { 0xFFFFD700, 0xFFFFC107, 0xFFFFE082, 0xFFFFB300 };
    return QColor::fromRgba(shades[i % 4]);
}
} // namespace CompletionPalette
