#pragma once

#include <QColor>

/// The default ink of the handwriting display: white on dark, a deep slate on light.
namespace HandwritingDisplayPalette {
inline QColor ink(bool dark)
{
    return dark ? QColor::fromRgb(0xFFFFFF) : QColor::fromRgb(0x2D3436);
}
} // namespace HandwritingDisplayPalette
