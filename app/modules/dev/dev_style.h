#pragma once

#include <QColor>

/// The developer screens' own colours.
namespace DevStyle {
inline constexpr QRgb fireGlow = 0xFFFFA270; ///< second stop of the streak card's flame gradient
} // namespace DevStyle
