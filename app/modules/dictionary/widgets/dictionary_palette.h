#pragma once

#include <QColor>
#include <QRgb>

/// The dictionary screens' own colours: the fixed accents the entry view, the suggestion list and
/// the history page name, and their light and dark text greys.
namespace DictionaryPalette {

inline constexpr QRgb primaryTextLight = 0xFF2D3436;
inline constexpr QRgb grey400 = 0xFFBDBDBD;
inline constexpr QRgb grey600 = 0xFF757575;
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb chineseGreen = 0xFF00B894;
inline constexpr QRgb tipsOrange = 0xFFFD9644;
inline constexpr QRgb mistakeRed = 0xFFFF6B6B;
inline constexpr QRgb favouritePink = 0xFFE91E63;
inline constexpr QRgb deleteRed = 0xFFEF4444;
inline constexpr QRgb white = 0xFFFFFFFF;

inline QColor primaryText(bool dark)
{
    return dark ? QColor(Qt::white) : QColor::fromRgba(primaryTextLight);
}

inline QColor secondaryText(bool dark)
{
    return QColor::fromRgba(dark ? grey400 : grey600);
}

inline QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace DictionaryPalette
