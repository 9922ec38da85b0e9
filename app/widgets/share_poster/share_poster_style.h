#pragma once

#include <QColor>

/// The word share poster's own colours: a printed card, the same in both themes.
namespace SharePosterStyle {
inline constexpr QRgb grey600 = 0xFF757575;
inline constexpr QRgb grey700 = 0xFF616161;
inline constexpr QRgb grey300 = 0xFFE0E0E0;
inline constexpr QRgb amber600 = 0xFFFFB300;
inline constexpr QRgb grey200 = 0xFFEEEEEE;
inline constexpr QRgb flatPurple = 0xFF6C5CE7;
inline constexpr QRgb flatLavender = 0xFFA29BFE;
inline constexpr QRgb flatPink = 0xFFFD79A8;
} // namespace SharePosterStyle
