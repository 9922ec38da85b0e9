#pragma once

#include <QColor>

/// The invite poster's own colours, fixed in both themes: the warm paper of its card (white through
/// cream to gold). Its inks and accents are Palette swatches.
namespace InvitePosterStyle {
inline constexpr QRgb paperCream = 0xFFFDFBF7;
inline constexpr QRgb paperGold = 0xFFFFF4DC;
} // namespace InvitePosterStyle
