#pragma once

#include <QColor>

/// The gradient stops of the glass card background (light and dark).
namespace AppCardBackgroundStyle {
inline constexpr QRgb darkMiddle = 0xFF1E1E2E;
inline constexpr QRgb darkViolet = 0xFF2D1B69;
inline constexpr QRgb lightMiddle = 0xFFF8FAFF;
inline constexpr QRgb lightBlueTint = 0xFFF0F4FF;
} // namespace AppCardBackgroundStyle
