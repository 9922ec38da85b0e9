#pragma once

#include <QRgb>

/// The colour of each radio category in light and dark mode, in `RadioCategory` order; `other`
/// takes the theme's primary colour and has none here.
namespace RadioCategoryPalette {

struct Pair {
    QRgb light;
    QRgb dark;
};

inline constexpr Pair news{ 0xFF2196F3, 0xFF5B9FED };
inline constexpr Pair music{ 0xFFE91E63, 0xFFFF6B9D };
inline constexpr Pair talk{ 0xFFFF9800, 0xFFFFB74D };
inline constexpr Pair culture{ 0xFF9C27B0, 0xFFBA68C8 };
inline constexpr Pair sports{ 0xFF4CAF50, 0xFF66BB6A };

/// Light text on a filled button or over a cover.
inline constexpr QRgb onFill = 0xFFFFFFFF;

} // namespace RadioCategoryPalette
