#pragma once

#include <QColor>

/// The dancing bear's night-club backdrop.
namespace DancingBearStyle {
inline constexpr QRgb nightTop = 0xFF1A1A2E;
inline constexpr QRgb nightBottom = 0xFF16213E;
} // namespace DancingBearStyle
