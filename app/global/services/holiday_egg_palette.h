/*
 * Supplies fixed festival colours as compile-time QRgb constants; being inline, they can be
 * included from several sources without clashing definitions.
 */
#pragma once

#include <QColor>

/// The holiday greetings' own colours: each festival keeps its colour in both themes.
namespace HolidayEggPalette {
// QRgb packs 0xAARRGGBB, so the leading FF means fully opaque: 0xFFFFA500 is alpha 255, red 255,
// green 165, blue 0. Dropping it would leave alpha at zero.
inline constexpr QRgb cssOrange = 0xFFFFA500;
inline constexpr QRgb blueViolet = 0xFF8A2BE2;
inline constexpr QRgb lightSeaGreen = 0xFF20B2AA;
inline constexpr QRgb mediumPurple = 0xFF9370DB;
inline constexpr QRgb limeGreen = 0xFF32CD32;
inline constexpr QRgb gold = 0xFFFFD700;
inline constexpr QRgb darkTurquoise = 0xFF00CED1;
inline constexpr QRgb cssRed = 0xFFFF0000;
inline constexpr QRgb saddleBrown = 0xFF8B4513;
inline constexpr QRgb hotPink = 0xFFFF69B4;
inline constexpr QRgb chocolate = 0xFFD2691E;
inline constexpr QRgb indigo900 = 0xFF1A237E;
inline constexpr QRgb coral = 0xFFFF6B6B;
inline constexpr QRgb lightPink = 0xFFFFB6C1;
inline constexpr QRgb cornflowerBlue = 0xFF6495ED;
inline constexpr QRgb royalBlue = 0xFF4169E1;
inline constexpr QRgb skyBlue = 0xFF87CEEB;
inline constexpr QRgb orangeRed = 0xFFFF4500;
inline constexpr QRgb forestGreen = 0xFF228B22;
inline constexpr QRgb black = 0xFF000000;
} // namespace HolidayEggPalette
