#pragma once

#include <QColor>

/// The invite poster's own colours: the warm paper of its card, from white through cream to gold.
namespace InvitePosterStyle {
inline constexpr QRgb paperCream = 0xFFFDFBF7;
inline constexpr QRgb paperGold = 0xFFFFF4DC;
} // namespace InvitePosterStyle
