/*
 * Supplies fixed colours as small inline functions, some of which pick between a dark and a light
 * value by the flag they are given. The values are written as 0xAARRGGBB, but QColor's QRgb
 * constructor ignores the alpha byte, so each colour is opaque and a caller has to set
 * transparency afterwards.
 */
#pragma once

#include <QColor>

// The wordbooks tab's own fixed colours; theme colours come from DesignTokens.
namespace VocabularyPalette {
inline QColor white()
{
    return QColor(0xFFFFFFFF);
}
inline QColor black()
{
    return QColor(0xFF000000);
}
inline QColor danger()
{
    return QColor(0xFFEF4444);
}
inline QColor dangerTint()
{
    return QColor(0xFFFEE2E2);
}
inline QColor warning()
{
    return QColor(0xFFF59E0B);
}
inline QColor orange()
{
    return QColor(0xFFF97316);
}
inline QColor star()
{
    return QColor(0xFFFBBF24);
}
inline QColor cheek()
{
    return QColor(0xFFF9A8D4);
}
inline QColor bookBlue(bool dark)
{
    return dark ? QColor(0xFF64748B) : QColor(0xFF3B82F6);
}
inline QColor pages(bool dark)
{
    return dark ? QColor(0xFFCBD5E1) : QColor(0xFFFFFFFF);
}
inline QColor ink()
{
    return QColor(0xFF1E293B);
}
inline QColor greyFill(bool dark)
{
    return dark ? QColor(0xFF334155) : QColor(0xFFE2E8F0);
}
inline QColor greyText(bool dark)
{
    return dark ? QColor(0xFF94A3B8) : QColor(0xFF64748B);
}
// Shares its dark value with greyFill, but not its light one.
inline QColor track(bool dark)
{
    return dark ? QColor(0xFF334155) : QColor(0xFFE5E7EB);
}
inline QColor heart()
{
    return QColor(0xFFEF4444);
}
} // namespace VocabularyPalette
