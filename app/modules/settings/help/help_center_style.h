#pragma once

#include <QColor>

/// The help centre's community cards wear each platform's own brand colour.
namespace HelpCenterStyle {
inline constexpr QRgb xiaohongshu = 0xFFFF2442;
inline constexpr QRgb douyin = 0xFF111111;
inline constexpr QRgb qqGroup = 0xFF12B7F5;
} // namespace HelpCenterStyle
