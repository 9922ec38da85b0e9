#pragma once

#include <QColor>
#include <QRgb>

/// The walkman's own colours: the vinyl, its label ring and the spindle. Everything else comes
/// from the design tokens.
namespace WalkmanStyle {
inline constexpr QRgb vinylCentreDark = 0xFF0B0B0F;
inline constexpr QRgb vinylEdgeDark = 0xFF1C1C22;
inline constexpr QRgb vinylCentreLight = 0xFF16161C;
inline constexpr QRgb vinylEdgeLight = 0xFF2A2A32;
inline constexpr QRgb gold = 0xFFD4AF37;
inline constexpr QRgb spindleCentre = 0xFFE0E0E0;
inline constexpr QRgb spindleEdge = 0xFF8A8A8A;

inline QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace WalkmanStyle
