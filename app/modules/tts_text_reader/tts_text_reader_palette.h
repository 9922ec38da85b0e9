#pragma once

#include <QColor>

/// Colours of the read-aloud page beyond the theme's tokens.
namespace TtsTextReaderPalette {
inline QColor onAccent()
{
    return QColor::fromRgb(0xFFFFFF);
}
inline QColor stopIcon()
{
    return QColor::fromRgb(0xEF4444);
}
inline QColor stopDisc(bool dark)
{
    return dark ? QColor::fromRgba(0x33EF4444) : QColor::fromRgb(0xFEE2E2);
}
inline QColor track(bool dark)
{
    return dark ? QColor::fromRgba(0x26FFFFFF) : QColor::fromRgba(0x1A000000);
}
} // namespace TtsTextReaderPalette
