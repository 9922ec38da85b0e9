#pragma once

#include "design/palette.h"

#include <QColor>

/// The exported word book's colours: printed paper, so the same in both themes.
namespace WordbookPdfStyle {
/// The pale disc behind the title page's logo.
inline constexpr QRgb logoCircle = Palette::grey300;
} // namespace WordbookPdfStyle
