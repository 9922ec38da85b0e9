#pragma once

#include <QColor>

/// The invite poster's own colours, fixed in both themes: the warm paper of its card (white through
/// cream to gold), its inks and accents.
namespace InvitePosterStyle {
inline constexpr QRgb paperCream = 0xFFFDFBF7;
inline constexpr QRgb paperGold = 0xFFFFF4DC;
inline constexpr QRgb gray800 = 0xFF1F2937;
inline constexpr QRgb grey600 = 0xFF757575;
inline constexpr QRgb amber500 = 0xFFFFC107;
inline constexpr QRgb orange500 = 0xFFFF9800;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb amber50 = 0xFFFFF8E1;
inline constexpr QRgb orange100 = 0xFFFFE0B2;
inline constexpr QRgb brown500 = 0xFF795548;
inline constexpr QRgb brown400 = 0xFF8D6E63;
} // namespace InvitePosterStyle
