#pragma once

#include <QColor>
#include <QRgb>

/// The report page's dark frame and what is drawn over it.
namespace AnnualReportPalette {

inline constexpr QRgb background = 0xFF1A1A2E;
inline QColor addressText() { return QColor(255, 255, 255, 150); }
inline QColor backScrim() { return QColor(0, 0, 0, 77); }

} // namespace AnnualReportPalette
