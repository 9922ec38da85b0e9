#pragma once

#include <QColor>

/// The colours of the discover page's entries (tools, zones, study modes): one hue per entry in a
/// fixed order, the same in both themes.
namespace DiscoverPalette {
inline constexpr QRgb indigo = 0xFF6366F1;
inline constexpr QRgb sky = 0xFF0EA5E9;
inline constexpr QRgb emerald = 0xFF10B981;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb violet = 0xFF8B5CF6;
inline constexpr QRgb pink = 0xFFEC4899;
/// The line under the study modes: translucent slate, readable on both themes.
inline constexpr QRgb divider = 0x3C94A3B8;
inline constexpr QRgb teal = 0xFF14B8A6;
inline constexpr QRgb red = 0xFFEF4444;
} // namespace DiscoverPalette
