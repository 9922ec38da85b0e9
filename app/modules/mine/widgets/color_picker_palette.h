#pragma once

#include <QColor>

/// The preset theme colours that are the app's own (after the Material ones).
namespace ColorPickerPalette {
inline constexpr QRgb royal = 0xFF3262C7;
inline constexpr QRgb crimson = 0xFFEF2F5A;
inline constexpr QRgb ochre = 0xFFE79641;
} // namespace ColorPickerPalette
