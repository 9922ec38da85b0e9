#pragma once

#include <QColor>

/// The exported word book's colours: printed paper, so the same in both themes.
namespace WordbookPdfStyle {
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb logoCircle = 0xFFE0E0E0;
} // namespace WordbookPdfStyle
