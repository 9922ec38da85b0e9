#pragma once

#include <QColor>

/// The discover page's own colour beside the Palette hues its entries wear (one per entry, in a
/// fixed order, the same in both themes).
namespace DiscoverPalette {
/// The line under the study modes: translucent slate, readable on both themes.
inline constexpr QRgb divider = 0x3C94A3B8;
} // namespace DiscoverPalette
