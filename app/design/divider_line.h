#pragma once

#include "design/design_tokens.h"

#include <QString>

namespace DividerLine {

/// The divider token for a style sheet, its alpha kept ("#AARRGGBB"): `QColor::name()` drops
/// the alpha, and the dark theme's faint line turns solid white.
inline QString css(bool isDark)
{
    return DesignTokens::divider(isDark).name(QColor::HexArgb);
}

} // namespace DividerLine
