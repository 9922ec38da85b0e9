#pragma once

#include <QColor>

/// The fixed colours of the feedback sheets (Material grey shades; light / dark pairs).
namespace FeedbackPalette {

inline QColor grey(int shade)
{
    switch (shade) {
    case 50: return QColor::fromRgba(0xFFFAFAFA);
    case 100: return QColor::fromRgba(0xFFF5F5F5);
    case 200: return QColor::fromRgba(0xFFEEEEEE);
    case 300: return QColor::fromRgba(0xFFE0E0E0);
    case 400: return QColor::fromRgba(0xFFBDBDBD);
    case 600: return QColor::fromRgba(0xFF757575);
    case 700: return QColor::fromRgba(0xFF616161);
    default: return QColor::fromRgba(0xFF9E9E9E);
    }
}

inline QColor sheetBackground(bool dark) { return dark ? QColor::fromRgba(0xFF2A2A3E) : QColor(Qt::white); }
inline QColor heading(bool dark) { return dark ? QColor(Qt::white) : QColor::fromRgba(0xFF2C3E50); }
inline QColor subtle(bool dark) { return dark ? grey(400) : grey(600); }

inline QColor alpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

constexpr QRgb wordAccent = 0xFFFF9800;
constexpr QRgb wordbookAccent = 0xFF6C5CE7;

} // namespace FeedbackPalette
