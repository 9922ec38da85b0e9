#pragma once

#include <QColor>

/// The fixed colours of the flashcard screens; scheme colours come from DesignTokens.
namespace FlashcardPalette {
inline QColor green()
{
    return QColor::fromRgba(0xFF4CAF50);
}
inline QColor red()
{
    return QColor::fromRgba(0xFFF44336);
}
inline QColor orange()
{
    return QColor::fromRgba(0xFFFF9800);
}
inline QColor darkOrange()
{
    return QColor::fromRgba(0xFFE65100);
}
inline QColor blue()
{
    return QColor::fromRgba(0xFF2196F3);
}
inline QColor grey()
{
    return QColor::fromRgba(0xFF9E9E9E);
}
inline QColor white()
{
    return QColor::fromRgba(0xFFFFFFFF);
}
inline QColor black()
{
    return QColor::fromRgba(0xFF000000);
}
/// The card's own surface: 0xFF2A2A3E dark, white light.
inline QColor cardBase(bool dark)
{
    return dark ? QColor::fromRgba(0xFF2A2A3E) : white();
}
inline QColor handwritingGrey(bool dark)
{
    return dark ? QColor::fromRgba(0xFFBDBDBD) : QColor::fromRgba(0xFF757575);
}
inline QColor frontGradientStart(bool dark)
{
    return dark ? QColor::fromRgba(0x14FFFFFF) : QColor::fromRgba(0x0D6C5CE7);
}
inline QColor frontGradientEnd(bool dark)
{
    return dark ? QColor::fromRgba(0x05FFFFFF) : QColor::fromRgba(0x05A29BFE);
}
} // namespace FlashcardPalette
