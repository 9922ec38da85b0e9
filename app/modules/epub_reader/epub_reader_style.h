#pragma once

#include <QColor>
#include <QRgb>

#include <array>

/// The colours of the book screens (the book card's palette, the reader's bars and drawer).
namespace EpubReaderStyle {

/// The book card colours, picked by the path hash of the title modulo 10.
inline constexpr std::array<QRgb, 10> bookColors{ 0xFF10B981, 0xFF3B82F6, 0xFFEF4444, 0xFF0EA5E9, 0xFFF59E0B,
    0xFF06B6D4, 0xFFF97316, 0xFF14B8A6, 0xFF8B5CF6, 0xFFEC4899 };

inline constexpr QRgb darkSurface = 0xFF1E293B; ///< drawer and sheets in dark mode
inline constexpr QRgb lightSurface = 0xFFFFFFFF; ///< drawer and sheets in light mode
inline constexpr QRgb iconDark = 0xFFF8FAFC; ///< bar icons and texts on dark
inline constexpr QRgb iconLight = 0xFF1E293B; ///< bar icons and texts on light
inline constexpr QRgb labelDark = 0xFF94A3B8;
inline constexpr QRgb labelLight = 0xFF64748B;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb grey = 0xFF9E9E9E;

inline QColor rgba(QRgb base, double alpha)
{
    QColor c = QColor::fromRgba(base);
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace EpubReaderStyle
