#pragma once

#include "design/palette.h"

#include <QColor>

/// The fixed colours of the word-form screens, the same in both themes.
namespace MorphologyPalette {
inline constexpr QRgb grey50 = 0xFFFAFAFA;
inline constexpr QRgb adjectiveAccent = Palette::orange500;
inline constexpr QRgb verbAccent = Palette::teal500;
inline constexpr QRgb noteAccent = Palette::orange700;
inline constexpr QRgb tickedAccent = Palette::green500;
inline constexpr QRgb stopAccent = Palette::red500;
} // namespace MorphologyPalette
