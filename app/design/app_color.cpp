#include "design/app_color.h"

#include "design/design_tokens.h"

namespace {

// Screens may be built before (or, in tests, without) the theme service: they get light mode.
bool darkMode()
{
    return DesignTokens::isDark();
}

} // namespace

const AppColorPalette &AppColor::colors()
{
    static const AppColorPalette palette;
    return palette;
}

QColor AppColor::getThemeTextColor()
{
    return darkMode() ? QColor(Qt::white) : QColor::fromRgba(0xFF2D3436);
}

QColor AppColor::getThemeSecondaryTextColor()
{
    return darkMode() ? withOpacity(Qt::white, 0.7) : QColor::fromRgba(0xFF757575);
}

QColor AppColor::getThemeCardColor()
{
    return darkMode() ? QColor::fromRgba(0xFF3A3A4E) : QColor(Qt::white);
}

QColor AppColor::getThemeBorderColor()
{
    return darkMode() ? withOpacity(Qt::white, 0.2) : QColor::fromRgba(0xFFE0E0E0);
}
