#pragma once

#include "design/design_tokens.h"

#include <QColor>

/// Colours of the word lookup sheet, by theme.
namespace WordQuerySheetPalette {
inline QColor background(bool dark)
{
    return dark ? QColor(0x1E, 0x1E, 0x2E) : QColor(255, 255, 255);
}
/// The scrim behind the sheet: black at 60 %.
inline QColor barrier()
{
    return QColor(0, 0, 0, 153);
}
inline QColor shadow()
{
    return QColor(0, 0, 0, 51);
}
inline QColor handle()
{
    return QColor(0x9E, 0x9E, 0x9E, 77);
}
/// Main and second line of the initial and no-result views.
inline QColor statusMain(bool dark)
{
    return dark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 138);
}
inline QColor statusSecond(bool dark)
{
    return dark ? QColor(255, 255, 255, 128) : QColor(0, 0, 0, 97);
}
/// Main and second line of the querying view (grey 300/400 dark, 700/600 light).
inline QColor queryingMain(bool dark)
{
    return dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x61, 0x61, 0x61);
}
inline QColor queryingSecond(bool dark)
{
    return dark ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x75, 0x75, 0x75);
}
inline QColor noResultIcon()
{
    return QColor(0x9E, 0x9E, 0x9E, 128);
}
inline QColor tabBarBackground(bool dark)
{
    return dark ? QColor(255, 255, 255, 20) : QColor(0x9E, 0x9E, 0x9E, 31);
}
inline QColor tabBarBorder(bool dark)
{
    if (dark)
        return QColor(255, 255, 255, 26);
    QColor c = DesignTokens::primary();
    c.setAlphaF(0.1f);
    return c;
}
inline QColor tabLabel(bool dark)
{
    return dark ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x75, 0x75, 0x75);
}
} // namespace WordQuerySheetPalette
